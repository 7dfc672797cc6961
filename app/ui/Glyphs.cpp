#include "app/ui/Glyphs.h"

#include <QFontDatabase>
#include <QJSEngine>

#include <utility>

namespace {
// name → Material icon (its ligature name in the comment).
constexpr std::pair<const char *, char32_t> table[] = {
    // The application's own icons.
    {"IconSayIt", 0xe050},        // volume_up
    {"IconTryAgain", 0xe042},     // replay
    {"IconSpark", 0xe65f},        // auto_awesome
    {"IconFix", 0xe869},          // build
    {"IconWrongMeaning", 0xe0cb}, // chat_bubble_outline
    {"IconChunkSaved", 0xe599},   // bookmark_added
    {"IconStreak", 0xef55},       // local_fire_department
    {"IconCopy", 0xe14d},         // content_copy
    // Symbol names.
    {"doc.on.doc", 0xe14d},            // content_copy
    {"wifi.slash", 0xe648},            // wifi_off
    {"text.bubble", 0xe261},           // short_text
    {"scissors", 0xe14e},              // content_cut
    {"checkmark.circle.fill", 0xe86c}, // check_circle
    {"checkmark", 0xe5ca},             // check
    {"circle.lefthalf.filled", 0xe3ab}, // brightness_6
    {"chevron.down", 0xe5cf},          // expand_more
    {"exclamationmark.triangle", 0xe002}, // warning
    {"exclamationmark.circle", 0xe001},   // error_outline
    {"magnifyingglass", 0xe8b6},          // search
    {"arrow.clockwise", 0xe5d5},       // refresh
    {"ellipsis", 0xe5d3},              // more_horiz
    {"xmark", 0xe5cd},                 // close
    {"globe", 0xe894},                 // language
    {"character.bubble", 0xe8e2},      // translate
    // The onboarding steps.
    {"command", 0xe312},               // keyboard
    {"hand.raised", 0xe925},           // pan_tool
    {"power", 0xe8ac},                 // power_settings_new
    {"chevron.up.chevron.down", 0xe5d7}, // unfold_more
    // The status item and its menu.
    {"MenuBarIcon", 0xe8ce},           // spellcheck
    {"IconDrill", 0xe80c},             // school
    {"play.circle", 0xe038},           // play_circle_outline
    {"pause.circle", 0xe036},          // pause_circle_outline
    {"gearshape", 0xe8b8},             // settings
    // The settings window.
    {"person.crop.circle", 0xe853},    // account_circle
    {"slider.horizontal.3", 0xe429},   // tune
    {"circle.fill", 0xe061},           // fiber_manual_record
    // The popover and the drill.
    {"flame.fill", 0xe80e},            // whatshot
    {"arrow.uturn.backward.circle.fill", 0xe042}, // replay
    {"checkmark.seal.fill", 0xe8e8},   // verified
    {"calendar.badge.checkmark", 0xe614}, // event_available
    {"text.badge.plus", 0xe03b},       // playlist_add
    // The profile window and its feedback menu.
    {"chart.bar.doc.horizontal", 0xe24b}, // insert_chart
    {"checkmark.circle", 0xe92d},      // check_circle_outline
    {"bookmark", 0xe867},              // bookmark_border
    {"eye.slash", 0xe8f5},             // visibility_off
    {"xmark.circle", 0xe888},          // highlight_off
    {"hand.thumbsup", 0xe8dc},         // thumb_up
};

QString loadFamily()
{
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(Glyphs::fontFile));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    // Fontconfig knows the installed font under this family too.
    return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
}
} // namespace

Glyphs::Glyphs(QObject *parent)
    : QObject(parent)
{
}

Glyphs *Glyphs::create(QQmlEngine *, QJSEngine *)
{
    static Glyphs *const shared = new Glyphs(QCoreApplication::instance());
    QJSEngine::setObjectOwnership(shared, QJSEngine::CppOwnership);
    return shared;
}

std::optional<char32_t> Glyphs::codepoint(const QString &name)
{
    for (const auto &[key, code] : table) {
        if (name == QLatin1String(key))
            return code;
    }
    return std::nullopt;
}

QStringList Glyphs::names()
{
    QStringList all;
    for (const auto &[key, code] : table)
        all.append(QString::fromLatin1(key));
    return all;
}

QString Glyphs::text(const QString &name)
{
    const auto code = codepoint(name);
    return code ? QString::fromUcs4(&*code, 1) : QString();
}

QString Glyphs::fontFamily()
{
    static const QString family = loadFamily();
    return family;
}
