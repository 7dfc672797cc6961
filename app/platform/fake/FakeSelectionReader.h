/*
 * Answers with the preset text and records each source's pid in the order asked.
 */
#pragma once

#include "app/platform/SelectionReader.h"

class FakeSelectionReader final : public SelectionReader
{
public:
    std::optional<QString> text;
    QList<qint32> asked;
    std::optional<QString> selectedText(const DesktopApp &source) override
    {
        asked.append(source.pid);
        return text;
    }
};
