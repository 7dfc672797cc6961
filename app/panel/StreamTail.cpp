#include "app/panel/StreamTail.h"

#include "core/text/Unicode.h"

#include <QStringView>

namespace {
// How far past the plain cut a white space is looked for.
constexpr qsizetype wordReach = 64;
} // namespace

StreamTail::StreamTail(qsizetype keep)
    : m_keep(std::max<qsizetype>(keep, 1))
{
}

StreamTail::Change StreamTail::follow(const QString &streamed)
{
    const qsizetype marker = m_start > 0 ? 1 : 0;
    const bool grew = streamed.size() >= m_end
        && QStringView(streamed).mid(m_start, m_end - m_start) == QStringView(m_shown).mid(marker);
    if (!grew)
        return replaceWith(streamed);
    if (streamed.size() == m_end)
        return {};
    if (streamed.size() - m_start > 2 * m_keep)
        return replaceWith(streamed);
    Change change{Change::Kind::append, streamed.mid(m_end)};
    m_shown += change.text;
    m_end = streamed.size();
    return change;
}

StreamTail::Change StreamTail::replaceWith(const QString &streamed)
{
    m_start = streamed.size() > 2 * m_keep ? cutFor(streamed) : 0;
    m_end = streamed.size();
    m_shown = m_start > 0 ? QString(elision) + streamed.mid(m_start) : streamed;
    return {Change::Kind::replace, m_shown};
}

qsizetype StreamTail::cutFor(const QString &streamed) const
{
    qsizetype cut = streamed.size() - m_keep;
    const qsizetype reach = std::min(streamed.size() - 1, cut + wordReach);
    for (qsizetype at = cut; at < reach; ++at) {
        if (Unicode::isWhitespaceOrNewline(streamed.at(at).unicode()))
            return at + 1;
    }
    while (!Unicode::isValidUtf16Offset(streamed, cut))
        ++cut;
    return cut;
}
