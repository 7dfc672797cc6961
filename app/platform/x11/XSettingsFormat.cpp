/*
 * Turns the property's bytes into a map from name to value. parse() checks the header, then takes
 * the settings one by one through Reader, whose position moves only forward. Reader's typed reads
 * give nothing when too few bytes are left, and such a read inside a setting ends the loop with
 * the settings gathered so far.
 */
#include "app/platform/x11/XSettingsFormat.h"

#include <QColor>

#include <optional>

namespace XSettingsFormat {
namespace {

// Reads the property front to back in the byte order it names.
class Reader
{
public:
    Reader(const QByteArray &bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_bigEndian(bigEndian)
    {
    }

    // Unchecked: the position may pass the end, and then has() fails for the reads that follow.
    void skip(qsizetype count) { m_at += count; }
    bool has(qsizetype count) const { return count >= 0 && m_at + count <= m_bytes.size(); }

    std::optional<quint8> card8()
    {
        if (!has(1))
            return std::nullopt;
        return quint8(m_bytes[m_at++]);
    }
    std::optional<quint16> card16()
    {
        if (!has(2))
            return std::nullopt;
        // Through quint8 first, since a signed char of 0xFF would widen to 0xFFFF. The bytes 01 02
        // give 258 big-endian and 513 little-endian.
        const auto b = [this](int i) { return quint16(quint8(m_bytes[m_at + i])); };
        const quint16 value = m_bigEndian ? quint16(b(0) << 8 | b(1)) : quint16(b(1) << 8 | b(0));
        m_at += 2;
        return value;
    }
    std::optional<quint32> card32()
    {
        if (!has(4))
            return std::nullopt;
        const auto b = [this](int i) { return quint32(quint8(m_bytes[m_at + i])); };
        const quint32 value = m_bigEndian ? b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3)
                                          : b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0);
        m_at += 4;
        return value;
    }
    // `length` bytes, then the padding to a multiple of four.
    std::optional<QByteArray> padded(quint32 length)
    {
        // 5 becomes 8, while 8 and 0 stay. Widened before adding, because 0xFFFFFFFF + 3 in 32
        // bits would wrap to 2 and round down to 0.
        const qsizetype whole = (qsizetype(length) + 3) & ~qsizetype(3);
        if (!has(whole))
            return std::nullopt;
        QByteArray value = m_bytes.mid(m_at, length);
        m_at += whole;
        return value;
    }

private:
    // A reference, so the bytes must outlive the reader.
    const QByteArray &m_bytes;
    bool m_bigEndian;
    qsizetype m_at = 0;
};

enum Type : quint8 { integerType = 0, stringType = 1, colorType = 2 };

} // namespace

QHash<QByteArray, QVariant> parse(const QByteArray &bytes)
{
    QHash<QByteArray, QVariant> settings;
    // The header: the order byte, three unused bytes, then four each for the serial and the count.
    if (bytes.size() < 12)
        return settings;
    // The first byte is X's byte order: LSBFirst (0) or MSBFirst (1).
    const char order = bytes[0];
    if (order != 0 && order != 1)
        return settings;
    Reader reader(bytes, order == 1);
    reader.skip(4);
    reader.card32(); // the serial
    const std::optional<quint32> count = reader.card32();
    // The count only bounds the loop: one larger than the data holds ends at the first read that
    // fails.
    for (quint32 i = 0; count && i < *count; ++i) {
        const std::optional<quint8> type = reader.card8();
        reader.skip(1);
        const std::optional<quint16> nameLength = reader.card16();
        if (!type || !nameLength)
            break;
        const std::optional<QByteArray> name = reader.padded(*nameLength);
        if (!name || !reader.card32()) // the serial of its last change
            break;
        if (*type == integerType) {
            const std::optional<quint32> value = reader.card32();
            if (!value)
                break;
            // 0xFFFFFFFF becomes -1. A name that comes twice keeps its last value.
            settings.insert(*name, qint32(*value));
        } else if (*type == stringType) {
            const std::optional<quint32> length = reader.card32();
            const std::optional<QByteArray> value = length ? reader.padded(*length) : std::nullopt;
            if (!value)
                break;
            settings.insert(*name, *value);
        } else if (*type == colorType) {
            const auto red = reader.card16();
            const auto green = reader.card16();
            const auto blue = reader.card16();
            const auto alpha = reader.card16();
            // Enough for all four: a failed read leaves the position where it is, so once one
            // fails the later ones fail too.
            if (!alpha)
                break;
            settings.insert(*name, QColor::fromRgba64(*red, *green, *blue, *alpha));
        } else {
            // A type of a later version: its length is unknown, so nothing after it can be read.
            break;
        }
    }
    return settings;
}

} // namespace XSettingsFormat
