#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qf::test {

// Points QUILLFEN_HOME at a fresh temporary folder for the life of the object, so that no
// test touches the real home; the previous value comes back afterwards.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

} // namespace qf::test
