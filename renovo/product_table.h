#pragma once

#include <QList>
#include <QString>

namespace renovo {

// One product the update server knows: the key looked for in the heading, the name its signed release
// statements give, and its two files there.
struct Product {
    QString key;
    QString name;           // "Scrubline"
    QString versionPath;    // "/renovo/scrubline.nfo"
    QString installerPath;  // "/renovo/scrublineu.exe"
};

// The fixed table, in the order its rows are acted on.
const QList<Product>& productTable();

// Every row whose key occurs, case-sensitively, anywhere in the heading, in table order.
QList<Product> productsFor(const QString& heading);

}  // namespace renovo
