/*
 * Holds the fixed table of components with their notices and licence texts, and turns a licence
 * resource's path into a readable name. Both work from the same resource constants, so a licence
 * new to the table needs its own branch in licenseName, or its raw path is returned.
 */
#include "app/settings/Acknowledgements.h"

namespace qf {

// The list is built on the first call and kept, so later calls return a reference to the same
// object. Here an entry fills either the notice or the notice resource and leaves the other empty.
const QList<Acknowledgement>& acknowledgements()
{
    const QString lgpl3 = QString::fromUtf16(kLgpl3Resource);
    const QString gpl3 = QString::fromUtf16(kGpl3Resource);
    // Two entries share this text, OpenSSL and Compact Language Detector 2.
    const QString apache = QString::fromUtf16(kApache2Resource);
    // The LGPL 3.0 asks for the GPL 3.0 it builds on to come with it.
    static const QList<Acknowledgement> list{
        {QStringLiteral("Qt (qt.io), LGPL-3.0"), QStringLiteral("Copyright (C) 2016-2022 The Qt Company Ltd."), {},
         {lgpl3, gpl3}},
        {QStringLiteral("SQLite (sqlite.org), public domain"),
         QStringLiteral("SQLite's authors have put its files in the public domain."), {}, {}},
        {QStringLiteral("libcurl (curl.se), curl licence"), {}, QStringLiteral(":/qf/licenses/curl-notice.txt"), {}},
        {QStringLiteral("OpenSSL (openssl.org), Apache-2.0"),
         QStringLiteral("Copyright 1995-2020 The OpenSSL Project Authors"), {}, {apache}},
        {QStringLiteral("ICU (icu.unicode.org), MIT"), {}, QStringLiteral(":/qf/licenses/icu-notice.txt"), {}},
        {QStringLiteral("Compact Language Detector 2 (github.com/CLD2Owners/cld2), Apache-2.0"),
         QStringLiteral("Copyright 2013-2014 Google Inc."), {}, {apache}},
        {QStringLiteral("libsecret (gnome.org), LGPL-2.1 or later"),
         QStringLiteral("Copyright Collabora Ltd, Red Hat Inc, Stef Walter, Josh Davis"), {},
         {QString::fromUtf16(kLgpl21Resource)}},
        {QStringLiteral("QCoro (qcoro.github.io), MIT"), {}, QStringLiteral(":/qf/licenses/qcoro-notice.txt"), {}},
        {QStringLiteral("zlib (zlib.net), zlib licence"), {}, QStringLiteral(":/qf/licenses/zlib-notice.txt"), {}},
    };
    return list;
}

// Matches the whole path, so a resource must be spelled exactly as its constant.
QString licenseName(const QString& resource)
{
    if (resource == QString::fromUtf16(kLgpl3Resource))
        return QStringLiteral("GNU LGPL 3.0");
    if (resource == QString::fromUtf16(kGpl3Resource))
        return QStringLiteral("GNU GPL 3.0");
    if (resource == QString::fromUtf16(kLgpl21Resource))
        return QStringLiteral("GNU LGPL 2.1");
    if (resource == QString::fromUtf16(kApache2Resource))
        return QStringLiteral("Apache License 2.0");
    // An unlisted resource comes back as its own path.
    return resource;
}

} // namespace qf
