/*
 * Turns a page into the string tag that sidebar rows carry, and a tag back into a page; a page
 * built by ProfilePage's factories comes back equal.
 */
#include "app/windows/ProfilePageTag.h"

namespace {
const QString categoryPrefix = QStringLiteral("category:");
}

namespace ProfilePageTag {

QString of(const ProfilePage &page)
{
    switch (page.kind) {
    case ProfilePage::Kind::today:
        return QStringLiteral("today");
    case ProfilePage::Kind::overview:
        return QStringLiteral("overview");
    case ProfilePage::Kind::chunks:
        return QStringLiteral("chunks");
    case ProfilePage::Kind::category:
        return categoryPrefix + page.category;
    }
    return {};
}

std::optional<ProfilePage> parse(const QString &tag)
{
    if (tag == QLatin1String("today"))
        return ProfilePage::today();
    if (tag == QLatin1String("overview"))
        return ProfilePage::overview();
    if (tag == QLatin1String("chunks"))
        return ProfilePage::chunks();
    // The key is all that follows the prefix: "category:a:b" gives "a:b", and a bare "category:"
    // gives a page with an empty key.
    if (tag.startsWith(categoryPrefix))
        return ProfilePage::forCategory(tag.mid(categoryPrefix.size()));
    return std::nullopt;
}

} // namespace ProfilePageTag
