#pragma once
// The rich-text document over a QTextDocument: editing, undo, layout and painting are Qt's;
// the RTF model maps onto its blocks and fragments. The exact values of the model (twips,
// half points, the font's RTF family, character set and number, a table row's definition,
// underline kinds Qt draws alike, the kept words) ride along as properties of the formats,
// so a loaded model saves back unchanged. Qt shows superscript and subscript, caps,
// underlines, right-to-left paragraphs and paragraph backgrounds. An item is an image
// carrying the item's bytes: an object or picture shows its picture (PNG or JPEG), else a
// placeholder box; a note's reference its number; a note, field, break or header takes no
// room. Hidden text is such an image too, carrying the text: it takes no room and counts one
// position, and Text() leaves it out. A field's result is text carrying its field; with links
// marked, a hyperlink's shows as a link. A list's items are a Qt list, numbered as its first
// item's number showed; a paragraph end's protection is its block's.

#include <QTextDocument>
#include <QTextFormat>

#include "platform/ui/RichDocument.h"

namespace ui::qt {

// Whether text in `format` is protected; `format` without the protection (what text typed
// at the edge of protected text takes).
bool IsProtectedFormat(const QTextCharFormat& format);
QTextCharFormat WithoutProtection(QTextCharFormat format);

class TQtRichDocument : public IRichDocument {
public:
    TQtRichDocument();
    QTextDocument& Document() noexcept { return doc_; }

    void Load(const rtf::Document& document) override;
    rtf::Document Save() const override;
    rtf::Document SaveRange(int start, int length) const override;
    int ReplaceRange(int start, int length, const rtf::Document& document) override;
    int ReplaceText(int start, int length, const std::string& text) override;
    int Length() const override;
    std::string Text() const override;
    std::string TextRange(int start, int length) const override;
    int ParagraphCount() const override;
    std::string Paragraph(int index) const override;
    int ParagraphStart(int index) const override;
    int ParagraphAt(int position) const override;
    int Find(const std::string& text, int start, int end, bool matchCase, bool wholeWord) const override;
    bool Protected(int start, int length) const override;
    std::string FieldAt(int position) const override;
    void ApplyChars(int start, int length, const TRichCharChange& change) override;
    TRichCharState CharsAt(int start, int length) const override;
    void ApplyParagraphs(int start, int length, const TRichParaChange& change) override;
    rtf::ParaFormat ParagraphFormat(int position) const override;
    bool CanUndo() const override { return doc_.isUndoAvailable(); }
    bool CanRedo() const override { return doc_.isRedoAvailable(); }
    void Undo() override { doc_.undo(); }
    void Redo() override { doc_.redo(); }
    void MarkLinks(bool on) override;
    void SetMargins(int left, int top, int right, int bottom) override;

private:
    // Writes `document` at the cursor position `at`; answers the end.
    int Insert(int at, const rtf::Document& document, bool firstIntoCurrent);
    rtf::Document SaveBetween(int start, int end) const;
    // Names the image showing `object` in `image`, and sizes it as the page has it; a note's
    // reference shows its number, what only a page shows (notes, fields, breaks, headers)
    // nothing.
    void ShowObject(QTextImageFormat& image, const std::string& object);
    void ShowNoteMark(QTextImageFormat& image);
    // An item the window does not show: no room, nothing drawn.
    static void HideItem(QTextImageFormat& image);
    void AddResources();
    int Clip(int position) const;

    mutable QTextDocument doc_;  // cursors reading it need it non-const
    // The tables of the last model loaded; saving maps formats onto them.
    std::vector<rtf::Font> fonts_;
    std::vector<rtf::Color> colors_;
    std::vector<std::string> rows_;
    int codePage_ = 1252;
    std::string page_;
    std::string styles_;
    std::string lists_;
    // Notes numbered since the last load.
    int notes_ = 0;
    // Pixels of the pictures shown since the last load, and pictures added as images.
    long long shownPixels_ = 0;
    int pictures_ = 0;
    bool links_ = false;
    int margins_[4] = {0, 0, 0, 0};  // left, top, right, bottom
};

}  // namespace ui::qt
