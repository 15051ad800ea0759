/*
 * Maps the wizard's condition list positions to TFileCompType values and back, and builds the memo
 * lines for each wizard step, with the last step ending in a summary of the entry. kConditions is
 * the one table that conditionNames, conditionAt, conditionIndex and conditionName all read, so
 * its order is the order of the list. entrySummary compares the entry built from the choices with
 * the entry Finish will write, and prints the stored text wherever the two differ.
 */
#include "scrubline/model/wizard_pages.h"

#include <array>
#include <utility>

namespace scrubline {

namespace {

// The order here is the list order; conditionIndex falls back to the last slot, so "None" has to
// stay at the end.
const std::array<std::pair<const char*, TFileCompType>, 6> kConditions{{
    {"Equal to", fctEqual},
    {"Greater than", fctGreaterThan},
    {"Greater than or equal to", fctGreaterThanOrEqual},
    {"Less than", fctLessThan},
    {"Less than or equal to", fctLessThanOrEqual},
    {"None", fctNone},
}};

const QString kBlank = QStringLiteral(" ");
const QString kIndent = QStringLiteral("     ");

// conditionIndex always returns an index inside the table, so this lookup cannot read past it.
QString conditionName(TFileCompType comp) { return QLatin1String(kConditions[std::size_t(conditionIndex(comp))].first); }

}  // namespace

QStringList conditionNames() {
    QStringList names;
    for (const auto& [name, comp] : kConditions)
        names << QLatin1String(name);
    return names;
}

// An index outside 0 to 5, such as -1 when nothing is selected, reads as fctNone.
TFileCompType conditionAt(int index) {
    return index >= 0 && index < int(kConditions.size()) ? kConditions[std::size_t(index)].second : fctNone;
}

int conditionIndex(TFileCompType comp) {
    for (std::size_t i = 0; i < kConditions.size(); ++i) {
        if (kConditions[i].second == comp)
            return int(i);
    }
    // A comparison that is not in the table maps to 5, the "None" slot.
    return int(kConditions.size()) - 1;
}

QStringList wizardStepLines(int step, const StringTable& text, const EntryChoices& choices,
                            const std::optional<CleanupEntry>& written) {
    switch (step) {
    case 0:
        return {text(1), kBlank, text(2), kBlank, text(3), kBlank, text(4)};
    case 1:
        return {text(5), kBlank, text(6), kBlank, text(7), text(8), text(9)};
    case 2:
        return {text(10),
                kBlank,
                text(6),
                kBlank,
                kIndent + QStringLiteral("C:\\Windows\\"),
                kIndent + QStringLiteral("D:\\"),
                kIndent + QStringLiteral("\\\\") + text(11) + QLatin1Char('\\') + text(12),
                kIndent + QStringLiteral("\\   ") + text(20)};
    case 3:
        return {text(13), kBlank, text(14)};
    case 4:
        return {text(15), kBlank, text(16)};
    case 5:
        return {text(17), kBlank, text(18)};
    case 6:
        // The summary step puts its own heading and a blank line ahead of the entrySummary lines.
        return QStringList{text(19), kBlank} + entrySummary(choices, written);
    default:
        return {};
    }
}

QStringList entrySummary(const EntryChoices& choices, const std::optional<CleanupEntry>& written) {
    const CleanupEntry chosen = choices.toEntry();
    const CleanupEntry& entry = written ? *written : chosen;
    QStringList lines{entry.Action + QLatin1Char(':'), kBlank, kIndent + QStringLiteral("What: ") + choices.spec,
                      kIndent + QStringLiteral("Where: ") + choices.location};
    // A line for one field, unless it is empty: the chosen value, or the stored text Finish keeps in its
    // place, without its padding.
    auto add = [&](QString CleanupEntry::*field, const QString& label, const QString& chosenText) {
        // A field that matches the choices shows the readable chosen text, and a stored text that
        // differs is shown trimmed instead; an empty result adds no line at all.
        const QString shown = entry.*field == chosen.*field ? chosenText : (entry.*field).trimmed();
        if (!shown.isEmpty())
            lines << kIndent + label + shown;
    };
    // No space separates the number and the unit: a comparison of fctGreaterThan with 10 KBytes
    // reads "Size: Greater than 10KBytes".
    add(&CleanupEntry::Size, QStringLiteral("Size: "),
        choices.sizeComp == fctNone
            ? QString()
            : conditionName(choices.sizeComp) + QLatin1Char(' ') + QString::number(choices.sizeAmount) +
                  (choices.sizeUnit == SizeUnit::KBytes ? QStringLiteral("KBytes") : QStringLiteral("Bytes")));
    add(&CleanupEntry::Age, QStringLiteral("Age: "),
        choices.ageComp == fctNone
            ? QString()
            : conditionName(choices.ageComp) + QLatin1Char(' ') + QString::number(choices.days) + QStringLiteral(" Days"));
    // A runTime of "None" adds no line, and "Bootup" is shown as "During Boot-up".
    add(&CleanupEntry::RunTime, QStringLiteral("When: "),
        choices.runTime == QLatin1String("None")
            ? QString()
            : QStringLiteral("During ") + QString(choices.runTime).replace(QStringLiteral("Bootup"), QStringLiteral("Boot-up")));
    return lines;
}

}  // namespace scrubline
