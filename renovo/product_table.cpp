/*
 * Holds the fixed product table, built once on first use as a function-local static, and selects
 * its rows by substring.
 */
#include "renovo/product_table.h"

namespace renovo {

const QList<Product>& productTable() {
    static const QList<Product> table{
        {QStringLiteral("Scrub"), QStringLiteral("Scrubline"), QStringLiteral("/renovo/scrubline.nfo"),
         QStringLiteral("/renovo/scrublineu.exe")},
        {QStringLiteral("Plume"), QStringLiteral("Plume"), QStringLiteral("/renovo/plume.nfo"),
         QStringLiteral("/renovo/plumeu.exe")},
        {QStringLiteral("Brisk"), QStringLiteral("Brisk"), QStringLiteral("/renovo/brisk.nfo"),
         QStringLiteral("/renovo/brisku.exe")},
        {QStringLiteral("Renovo"), QStringLiteral("Renovo"), QStringLiteral("/renovo/renovo.nfo"),
         QStringLiteral("/renovo/renovo.exe")},
    };
    return table;
}

QList<Product> productsFor(const QString& heading) {
    QList<Product> applying;
    for (const Product& product : productTable())
        if (heading.contains(product.key, Qt::CaseSensitive))
            applying << product;
    return applying;
}

}  // namespace renovo
