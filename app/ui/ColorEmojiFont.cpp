/*
 * Chooses one font family in two fontconfig queries: a list of the colour fonts that hold the
 * probe character, and the best match for the name "emoji". The match counts only if it is in the
 * list; otherwise the first listed family is used.
 */
#include "app/ui/ColorEmojiFont.h"

#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {

struct PatternFree
{
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetFree
{
    void operator()(FcFontSet *set) const { FcFontSetDestroy(set); }
};
struct ObjectSetFree
{
    void operator()(FcObjectSet *set) const { FcObjectSetDestroy(set); }
};
struct CharSetFree
{
    void operator()(FcCharSet *set) const { FcCharSetDestroy(set); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// A smiling face: a font without it is no emoji font.
constexpr FcChar32 probe = 0x1F600;

QString familyOf(FcPattern *font)
{
    // The name points into the pattern's own memory, so it is copied into a QString while the
    // pattern still lives.
    FcChar8 *name = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch || !name)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(name));
}

// Fonts that ask for the probe character in a pattern.
Pattern patternWithProbe()
{
    Pattern pattern(FcPatternCreate());
    std::unique_ptr<FcCharSet, CharSetFree> chars(FcCharSetCreate());
    FcCharSetAddChar(chars.get(), probe);
    // The pattern keeps its own hold on the set, so `chars` may be freed on return.
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, chars.get());
    return pattern;
}

QStringList colourFamilies()
{
    Pattern pattern = patternWithProbe();
    FcPatternAddBool(pattern.get(), FC_COLOR, FcTrue);
    std::unique_ptr<FcObjectSet, ObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    std::unique_ptr<FcFontSet, FontSetFree> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    QStringList families;
    for (int k = 0; fonts && k < fonts->nfont; ++k) {
        const QString family = familyOf(fonts->fonts[k]);
        if (!family.isEmpty() && !families.contains(family))
            families.append(family);
    }
    // Sorting makes the fallback to the first family independent of the order in which fontconfig
    // lists fonts.
    families.sort();
    return families;
}

// The family that fontconfig's configuration puts first for the generic name "emoji".
QString preferredEmojiFamily()
{
    Pattern pattern = patternWithProbe();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>("emoji"));
    // Both substitutions must come before FcFontMatch: the first applies the configuration's rules
    // for "emoji", the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    return match ? familyOf(match.get()) : QString();
}

QString lookUp()
{
    if (!FcInit())
        return {};
    const QStringList families = colourFamilies();
    if (families.isEmpty())
        return {};
    const QString preferred = preferredEmojiFamily();
    // A match is only the closest font and may have no colour, hence the check against the list.
    return families.contains(preferred) ? preferred : families.first();
}

} // namespace

namespace ColorEmojiFont {

QString family()
{
    // An empty result is kept too, so a font installed later is found only after a restart.
    static const QString found = lookUp();
    return found;
}

} // namespace ColorEmojiFont
