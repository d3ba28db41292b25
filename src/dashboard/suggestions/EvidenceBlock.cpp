/*
 * Makes a block appear to assistive tools as a single static text with no children. The first
 * block constructed installs a factory with Qt, which then supplies the childless interface for
 * objects of this class.
 */
#include "dashboard/suggestions/EvidenceBlock.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace qf {
namespace {

class EvidenceBlockAccessible : public QAccessibleWidget
{
public:
    explicit EvidenceBlockAccessible(QWidget* block) : QAccessibleWidget(block, QAccessible::StaticText) {}

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* evidenceBlockFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("qf::EvidenceBlock") && object && object->isWidgetType())
        return new EvidenceBlockAccessible(static_cast<QWidget*>(object));
    // Null tells Qt that this factory does not handle the object, so other widgets keep their
    // usual interfaces.
    return nullptr;
}

} // namespace

EvidenceBlock::EvidenceBlock(QWidget* parent) : QWidget(parent)
{
    // A static local runs its initialiser once, so further blocks do not install the factory
    // again.
    static const bool registered = [] {
        QAccessible::installFactory(evidenceBlockFactory);
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace qf
