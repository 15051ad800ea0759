#pragma once

#include <vector>

namespace scrubline {

class FoundFolder;

// The order of found folders by the text of their locations, worked out without making those texts: a deep
// tree would need one whole path per level. Returns a rank per folder: folders of one location share a rank
// (found by two searches, say), and the ranks follow the locations' order, "\" and all.
std::vector<int> rankFoldersByLocation(const std::vector<const FoundFolder*>& folders);

}  // namespace scrubline
