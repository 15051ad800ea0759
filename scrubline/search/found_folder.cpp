/*
 * Builds the nodes of a found-folder tree and reads paths back out of them. A root holds its whole
 * location, host path and action text; a child holds only a reference to its parent and its own
 * "name\" part. Each node's location length and folded hash are carried on from its parent when it
 * is made, so reading them never walks the chain. Host paths are rebuilt from the root down on
 * request.
 */
#include "scrubline/search/found_folder.h"

#include "scrubline/search/folder_chain.h"

#include <QHashSeed>
#include <QVarLengthArray>

namespace scrubline {

namespace {

// The folders from the root down to folder.
QVarLengthArray<const FoundFolder*, 16> chainTo(const FoundFolder* folder) {
    // Collected from the folder up to the root, then reversed so the root comes first.
    QVarLengthArray<const FoundFolder*, 16> chain;
    for (; folder; folder = folder->parent())
        chain.append(folder);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

}  // namespace

FoundFolderRef FoundFolder::root(const QString& location, const QString& hostFolder, const QString& otherAction) {
    FoundFolderRef made(new FoundFolder);
    // The reference points to const, so the new, not yet shared node is filled in through a cast.
    auto* folder = const_cast<FoundFolder*>(made.data());
    folder->m_part = location;
    folder->m_rootHost = hostFolder;
    folder->m_otherAction = otherAction;
    folder->m_locationSize = location.size();
    folder->m_foldedHash = foldedHash(foldedHashStart(QHashSeed::globalSeed()), location);
    return made;
}

FoundFolderRef FoundFolder::child(const FoundFolderRef& parent, const QString& name) {
    FoundFolderRef made(new FoundFolder);
    auto* folder = const_cast<FoundFolder*>(made.data());
    folder->m_parent = parent;
    folder->m_part.reserve(name.size() + 1);
    folder->m_part += name;
    folder->m_part += QLatin1Char('\\');
    // For example, a parent "C:\" (3 characters) and the name "Temp" give the part "Temp\" and a
    // location size of 8.
    folder->m_locationSize = parent->m_locationSize + folder->m_part.size();
    // FNV-1a runs one character at a time, so going on from the parent's state gives the hash of
    // the whole location.
    folder->m_foldedHash = foldedHash(parent->m_foldedHash, folder->m_part);
    return made;
}

quint64 FoundFolder::foldedHashStart(size_t seed) { return 14695981039346656037ull ^ quint64(seed); }

quint64 FoundFolder::foldedHash(quint64 state, QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Only ASCII a to z are folded; for example 'q' hashes as 'Q'.
        state ^= u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u;
        state *= 1099511628211ull;
    }
    return state;
}

FoundFolder::~FoundFolder() { releaseAbove(m_parent); }

QString FoundFolder::location() const { return windowsPath(); }

QString FoundFolder::hostFolder() const {
    const auto chain = chainTo(this);
    const FoundFolder* top = chain.front();
    if (top->m_rootHost.isEmpty())
        return QString();
    QString text;
    text.reserve(top->m_rootHost.size() + m_locationSize - top->m_locationSize);
    text += top->m_rootHost;
    for (qsizetype i = 1; i < chain.size(); ++i) {
        // Each part's trailing "\" becomes "/": root host "/mnt/c/" with parts "Temp\" and "a\"
        // gives "/mnt/c/Temp/a/".
        text += QStringView(chain[i]->m_part).chopped(1);
        text += QLatin1Char('/');
    }
    return text;
}

const QString& FoundFolder::otherAction() const {
    const FoundFolder* folder = this;
    // Only a root holds the action text.
    while (folder->m_parent)
        folder = folder->m_parent.data();
    return folder->m_otherAction;
}

}  // namespace scrubline
