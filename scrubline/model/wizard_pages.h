#pragma once

#include "scrubline/model/cleanup_entry.h"
#include "scrubline/model/entry_choices.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace scrubline {

// The entry wizard's condition lists: "Equal to", "Greater than", "Greater than or equal to",
// "Less than", "Less than or equal to", "None", at indices 0 to 5.
QStringList conditionNames();
TFileCompType conditionAt(int index);
int conditionIndex(TFileCompType comp);

// The text of a string-table id.
using StringTable = std::function<QString(int id)>;

constexpr int WizardSteps = 7;  // 0 welcome, 1 to 5 input, 6 summary; step 7 finishes

// The memo lines of a wizard step (0 to 6); a line of one blank separates paragraphs. written is the entry
// Finish will write (see entrySummary).
QStringList wizardStepLines(int step, const StringTable& text, const EntryChoices& choices,
                            const std::optional<CleanupEntry>& written = std::nullopt);

// The summary under the last step: the action, what, where, the size and age conditions and when. Where
// written (the entry Finish will write) keeps a stored text that the choices do not give, that text is
// shown as stored, so the summary says what Finish stores.
QStringList entrySummary(const EntryChoices& choices, const std::optional<CleanupEntry>& written = std::nullopt);

}  // namespace scrubline
