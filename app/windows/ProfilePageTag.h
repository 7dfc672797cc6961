#pragma once

#include "app/windows/ProfilePage.h"

#include <optional>

// How the profile's sidebar names a page: "today", "overview", "chunks" or
// "category:<key>".
namespace ProfilePageTag {

QString of(const ProfilePage &page);
std::optional<ProfilePage> parse(const QString &tag);

} // namespace ProfilePageTag
