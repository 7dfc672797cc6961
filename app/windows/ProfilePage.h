#pragma once

#include <QString>

// A page of the profile window: one mistake category (by its key), today's practice,
// the overview or the chunks. Pages are equal when their kind and category key are.
struct ProfilePage
{
    enum class Kind { category, today, overview, chunks };

    Kind kind = Kind::overview;
    // Only for `category`.
    QString category;

    static ProfilePage forCategory(QString key) { return {Kind::category, std::move(key)}; }
    static ProfilePage today() { return {Kind::today, {}}; }
    static ProfilePage overview() { return {Kind::overview, {}}; }
    static ProfilePage chunks() { return {Kind::chunks, {}}; }

    bool operator==(const ProfilePage &other) const = default;
};
