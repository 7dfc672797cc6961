/*
 * Turns the fixed language list into picker rows and maps between a language and its row number.
 * rows(), indexOf() and at() go through NativeLanguage::allCases(), so a row number means the same
 * language in each.
 */
#include "app/windows/NativeLanguageOptions.h"

QString NativeLanguageOptions::title(NativeLanguage language)
{
    return language.englishName() + QStringLiteral(" · ") + language.nativeName();
}

QVariantList NativeLanguageOptions::rows()
{
    QVariantList list;
    for (const NativeLanguage language : NativeLanguage::allCases()) {
        list << QVariantMap{{QStringLiteral("code"), language.code()},
                            {QStringLiteral("title"), title(language)},
                            {QStringLiteral("country"), language.country()}};
    }
    return list;
}

int NativeLanguageOptions::indexOf(NativeLanguage language)
{
    return int(NativeLanguage::allCases().indexOf(language));
}

std::optional<NativeLanguage> NativeLanguageOptions::at(int index)
{
    const auto &all = NativeLanguage::allCases();
    // Row 0 is the first language; -1, or an index equal to the size, gives nullopt.
    if (index < 0 || index >= all.size())
        return std::nullopt;
    return all.at(index);
}
