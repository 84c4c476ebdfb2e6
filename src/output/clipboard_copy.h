#pragma once
#include "common/hook.h"
#include "platform/forms/forms.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

// One field of a clipboard copy: its box, the title of a titled line and where its value is read
// (at the moment of the copy, as the window that shows it holds it).
struct ClipField {
    forms::CheckBox* box;
    const char* caption;
    bool ticked;        // at design
    const char* title;
    std::function<QString()> value;
};

// The lines of the ticked fields, in order, each ending in CR LF: the title and the value, or the
// value alone. A value that cannot be read leaves its line out.
QString ClipboardLines(const std::vector<ClipField>& fields, bool titled);

// The question every copy asks; true for titled lines.
bool AskForFieldTitles();

// Places the boxes in two columns from (left, top), one row every 300 twips, captions and ticks as
// designed.
void PlaceClipFields(const std::vector<ClipField>& fields, double left, double top, double columnWidth, int perColumn);

// The six attribute header captions as the attribute form shows them after the headers are read:
// empty for a missing Keys row, "(Undefined)" for a blank one, else the trimmed header and ":". The
// attribute form sets this hook once it exists; until then the headers are read here. A read that
// fails only logs "ERROR: PL390 : Retrieval Error" and gives the captions of the last read.
std::array<QString, 6> ReadAttributeHeaderCaptions();
struct ClipboardNeighbours {
    Hook<std::array<QString, 6>()> applyAttributeHeaders{ReadAttributeHeaderCaptions};
};
ClipboardNeighbours& ClipboardHooks();
