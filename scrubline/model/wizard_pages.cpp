#include "scrubline/model/wizard_pages.h"

#include <array>
#include <utility>

namespace scrubline {

namespace {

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

QString conditionName(TFileCompType comp) { return QLatin1String(kConditions[std::size_t(conditionIndex(comp))].first); }

}  // namespace

QStringList conditionNames() {
    QStringList names;
    for (const auto& [name, comp] : kConditions)
        names << QLatin1String(name);
    return names;
}

TFileCompType conditionAt(int index) {
    return index >= 0 && index < int(kConditions.size()) ? kConditions[std::size_t(index)].second : fctNone;
}

int conditionIndex(TFileCompType comp) {
    for (std::size_t i = 0; i < kConditions.size(); ++i) {
        if (kConditions[i].second == comp)
            return int(i);
    }
    return int(kConditions.size()) - 1;
}

QStringList wizardStepLines(int step, const StringTable& text, const EntryChoices& choices) {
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
        return QStringList{text(19), kBlank} + entrySummary(choices);
    default:
        return {};
    }
}

QStringList entrySummary(const EntryChoices& choices) {
    QStringList lines{choices.action + QLatin1Char(':'), kBlank, kIndent + QStringLiteral("What: ") + choices.spec,
                      kIndent + QStringLiteral("Where: ") + choices.location};
    if (choices.sizeComp != fctNone)
        lines << kIndent + QStringLiteral("Size: ") + conditionName(choices.sizeComp) + QLatin1Char(' ') +
                     QString::number(choices.sizeAmount) +
                     (choices.sizeUnit == SizeUnit::KBytes ? QStringLiteral("KBytes") : QStringLiteral("Bytes"));
    if (choices.ageComp != fctNone)
        lines << kIndent + QStringLiteral("Age: ") + conditionName(choices.ageComp) + QLatin1Char(' ') +
                     QString::number(choices.days) + QStringLiteral(" Days");
    if (choices.runTime != QLatin1String("None"))
        lines << kIndent + QStringLiteral("When: During ") +
                     QString(choices.runTime).replace(QStringLiteral("Bootup"), QStringLiteral("Boot-up"));
    return lines;
}

}  // namespace scrubline
