/*
 * Keeps one process-wide reader creator and makes hidden rich-text readers with it, else from a
 * registered "TgkDBRichEdit" class; a made component that is not both a windowed control and a
 * reader is deleted and nil returned.
 */
#include "gkshared/CellControls.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/ui/Controls.h"

namespace gkshared {

namespace {

TgkRichTextReaderCreator& ReaderCreator()
{
    static TgkRichTextReaderCreator creator;
    return creator;
}

}  // namespace

TgkRichTextReaderCreator SetRichTextReaderCreator(TgkRichTextReaderCreator creator)
{
    // Moving the old creator out before the new one lands lets an empty `creator` bring back the
    // class-registry fallback.
    TgkRichTextReaderCreator previous = std::move(ReaderCreator());
    ReaderCreator() = std::move(creator);
    return previous;
}

ui::TWinControl* gkCreateRichTextReader(classes::TComponent* owner)
{
    classes::TComponent* made = nullptr;
    if (ReaderCreator()) {
        made = ReaderCreator()(owner);
    } else if (const classes::TClassInfo* info = classes::FindClassInfo("TgkDBRichEdit");
               info != nullptr && info->CanCreateComponent()) {
        made = info->CreateComponent(owner);
    }
    auto* reader = dynamic_cast<ui::TWinControl*>(made);
    if (reader == nullptr || dynamic_cast<IgkRichTextReader*>(reader) == nullptr) {
        delete made;
        return nullptr;
    }
    reader->SetVisible(false);
    return reader;
}

}  // namespace gkshared
