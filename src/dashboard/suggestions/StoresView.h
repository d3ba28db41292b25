#pragma once

#include "dashboard/suggestions/EvidenceIcons.h"
#include "insight/StoreAssets.h"
#include "platform/Locale.h"

#include <QWidget>

#include <unicode/locid.h>

namespace qf {

// How one asset state reads in its cell.
struct AssetCell
{
    QString text;
    EvidenceIcon icon;
    PaletteColor color;

    friend bool operator==(const AssetCell&, const AssetCell&) = default;
};

AssetCell assetCell(const Brain::AssetState& state);

// "<n> downloads" (always plural) from 1 download up, else "no downloads in 90 days".
QString storeDownloadsText(qint64 downloads, const icu::Locale& locale = userLocale());

// Which stores have their own screenshots and video, and which borrow another store's.
class StoresView : public QWidget
{
    Q_OBJECT

public:
    explicit StoresView(QList<Brain::StoreAssets> stores, const icu::Locale& locale = userLocale(),
                        QWidget* parent = nullptr);

private:
    QList<Brain::StoreAssets> m_stores;
};

} // namespace qf
