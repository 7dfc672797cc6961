#pragma once

#include "app/platform/SelectionReader.h"

class FakeSelectionReader final : public SelectionReader
{
public:
    std::optional<QString> text;
    QList<qint32> asked;
    std::optional<QString> selectedText(qint32 pid) override
    {
        asked.append(pid);
        return text;
    }
};
