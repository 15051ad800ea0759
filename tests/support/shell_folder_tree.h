#pragma once

#include "common/shell.h"

#include <QHash>
#include <QString>

#include <deque>
#include <optional>

namespace support {

// The folders of found files as the cleanup run shares them: a start folder per drive ("C:\") and a node
// per folder below it that knows only the folder above and its own name. Nodes live as long as the tree.
class ShellFolderTree {
public:
    // The file under a whole Windows path ("C:\dir\x.tmp"), in the node of its folder.
    common::ShellFile file(const QString& windowsPath, std::optional<common::FileIdentity> identity = std::nullopt) {
        const qsizetype cut = windowsPath.lastIndexOf(QLatin1Char('\\'));
        return common::ShellFile{folder(windowsPath.first(cut + 1)), windowsPath.sliced(cut + 1), identity};
    }

    // The node of a Windows folder ending with "\"; its start is the part up to the first "\".
    const common::ShellFolder* folder(const QString& windowsFolder) {
        if (const auto known = m_nodes.constFind(windowsFolder); known != m_nodes.constEnd())
            return known.value();
        const qsizetype first = windowsFolder.indexOf(QLatin1Char('\\'));
        const qsizetype cut = windowsFolder.lastIndexOf(QLatin1Char('\\'), windowsFolder.size() - 2);
        Node& node = m_store.emplace_back();
        if (cut < first) {
            node.m_part = windowsFolder;
        } else {
            node.m_above = folder(windowsFolder.first(cut + 1));
            node.m_part = windowsFolder.sliced(cut + 1);
        }
        m_nodes.insert(windowsFolder, &node);
        return &node;
    }

private:
    class Node final : public common::ShellFolder {
    public:
        const ShellFolder* above() const override { return m_above; }
        const QString& part() const override { return m_part; }
        QString startHostFolder() const override { return QString(); }

        const ShellFolder* m_above = nullptr;
        QString m_part;
    };

    std::deque<Node> m_store;
    QHash<QString, const Node*> m_nodes;
};

}  // namespace support
