#pragma once

namespace scrubline {

// What a disposal does with the selected files: Process takes each file's own action.
enum class DisposalMode { Delete, Recycle, Archive, Process };

}  // namespace scrubline
