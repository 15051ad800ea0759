#pragma once

#include <QExplicitlySharedDataPointer>

namespace scrubline {

// Lets go of the folders above a folder node that is being destroyed, level by level: a deep chain let go by
// one nested destructor call per level would overflow the stack. Node is a QSharedData with a member
// `QExplicitlySharedDataPointer<const Node> m_parent` that releaseAbove may reach.
template <typename Node>
void releaseAbove(QExplicitlySharedDataPointer<const Node>& parent) {
    const Node* up = parent.take();
    while (up && !up->ref.deref()) {
        const Node* next = const_cast<Node*>(up)->m_parent.take();
        delete up;
        up = next;
    }
}

}  // namespace scrubline
