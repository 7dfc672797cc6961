/*
 * Builds a WAV in memory: a 44-byte header, written field by field in little-endian order whatever
 * the machine, then zeroed samples.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

// A mono 16-bit PCM WAV of silence: audio every backend can read.
inline QByteArray silentWav(int milliseconds)
{
    constexpr quint32 rate = 8000;
    const quint32 samples = rate * quint32(milliseconds) / 1000;
    const quint32 dataSize = samples * 2;
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { const quint32 le = qToLittleEndian(v); wav.append(reinterpret_cast<const char *>(&le), 4); };
    const auto u16 = [&wav](quint16 v) { const quint16 le = qToLittleEndian(v); wav.append(reinterpret_cast<const char *>(&le), 2); };
    wav.append("RIFF");
    // The RIFF size leaves out the first 8 bytes, so 36 of the 44 header bytes count: 300 ms gives
    // 2400 samples, 4800 data bytes and 4836 here.
    u32(36 + dataSize);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(dataSize);
    wav.append(QByteArray(int(dataSize), '\0'));
    return wav;
}
