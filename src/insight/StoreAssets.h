#pragma once

#include <QString>
#include <QtGlobal>

namespace qf::Brain {

// What a store page shows for one kind of asset.
struct AssetState {
    enum class Kind {
        borrowed, // none of its own: the App Store shows another page's
        own,      // at least one of its own
        none,     // none of its own, and no other page supplies any
    };

    Kind kind = Kind::none;
    QString from;              // borrowed: the display name of the page shown instead
    bool sameLanguage = false; // borrowed: that page is of this page's language

    static AssetState borrowedFrom(const QString& from, bool sameLanguage)
    {
        return {Kind::borrowed, from, sameLanguage};
    }
    static AssetState owned() { return {Kind::own, {}, false}; }
    static AssetState missing() { return {Kind::none, {}, false}; }

    friend bool operator==(const AssetState&, const AssetState&) = default;
};

// One store page of an app: its screenshots and preview video.
struct StoreAssets {
    QString name; // display name of the page's locale
    qint64 downloads = 0;
    AssetState iphone;
    AssetState ipad;
    AssetState video; // own or none: a video is never borrowed

    friend bool operator==(const StoreAssets&, const StoreAssets&) = default;
};

} // namespace qf::Brain
