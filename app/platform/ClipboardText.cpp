#include "app/platform/ClipboardText.h"

#include <QMimeData>

namespace ClipboardText {

std::optional<QString> of(const QMimeData &data)
{
    if (!data.hasText())
        return std::nullopt;
    // Qt hands over the X string targets re-encoded as UTF-8.
    if (const QByteArray plain = data.data(QStringLiteral("text/plain")); !plain.isEmpty())
        return QString::fromUtf8(plain);
    return data.text();
}

} // namespace ClipboardText
