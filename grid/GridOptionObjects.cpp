/*
 * Holds the settings that name the ini file and section a grid uses, and the grid's export
 * settings, as persistent objects whose properties are listed with their stored defaults. Each
 * class's Assign copies every field from another object of the same class and hands any other
 * source to TPersistent::Assign. GetOwner reports the grid given to the object. TgkIniAttributes
 * also works out the file and section names in use when its own are empty, from the shared texts
 * object, the design-time state and the executable's name.
 */
#include "grid/GridOptionObjects.h"

#include "grid/DBGrid.h"
#include "gkshared/GridRoutines.h"
#include "gkshared/Intl.h"
#include "gkshared/StringRoutines.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"

namespace grid {

using namespace gkshared;

// Stored property list: Enabled, SaveToRegistry and CheckNewFields default to false, and FileName
// and SectionName are given no default here.
GW_IMPLEMENT_CLASS(TgkIniAttributes, classes::TPersistent)
{
    using A = TgkIniAttributes;
    p.Boolean("Enabled", &A::Enabled, &A::SetEnabled, false);
    p.Boolean("SaveToRegistry", &A::SaveToRegistry, &A::SetSaveToRegistry, false);
    p.String("FileName", &A::FileName, &A::SetFileName);
    p.String("SectionName", &A::SectionName, &A::SetSectionName);
    // Forms write the delimiter they rely on, also the usual one.
    p.String("Delimiter", &A::Delimiter, &A::SetDelimiter, ";;").AlwaysStored();
    p.Boolean("CheckNewFields", &A::CheckNewFields, &A::SetCheckNewFields, false);
}

void TgkIniAttributes::Assign(const classes::TPersistent& source)
{
    // Only a TgkIniAttributes source is copied field by field; grid_ is left alone, so the target
    // keeps its own grid.
    const auto* s = dynamic_cast<const TgkIniAttributes*>(&source);
    if (s == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    enabled_ = s->enabled_;
    saveToRegistry_ = s->saveToRegistry_;
    fileName_ = s->fileName_;
    sectionName_ = s->sectionName_;
    delimiter_ = s->delimiter_;
    checkNewFields_ = s->checkNewFields_;
}

// The owner is the grid, which may be null; EffectiveFileName and EffectiveSectionName check for
// that.
classes::TPersistent* TgkIniAttributes::GetOwner() const { return grid_; }

// Takes the first that applies: the object's own FileName, then the IniFileName of the connected
// default texts, then an empty name at design time or with SaveToRegistry set, and otherwise the
// executable's base name plus ".ini".
std::string TgkIniAttributes::EffectiveFileName() const
{
    if (!fileName_.empty()) return fileName_;
    const TgkIntl& texts = gkIntlDefault();
    if (texts.Connected() && !texts.IniFileName.empty()) return texts.IniFileName;
    if ((grid_ != nullptr && gkIsDesigning(grid_)) || saveToRegistry_) return {};
    // An executable name without "." (the usual case here) keeps its whole name.
    const std::string exe = rtl::ExtractFileName(rtl::ExecutablePath());
    const std::string base = gkGetFileNameBase(exe);
    return (base.empty() ? exe : base) + ".ini";
}

std::string TgkIniAttributes::EffectiveSectionName() const
{
    // Own SectionName first; with no grid or at design time the result is empty; otherwise
    // ParentFormName followed by the grid's Name, so "Form1" and "Grid1" give "Form1Grid1".
    if (!sectionName_.empty()) return sectionName_;
    if (grid_ == nullptr || gkIsDesigning(grid_)) return {};
    return ParentFormName + grid_->Name();
}

const classes::TEnumInfo& GridExportTypeInfo()
{
    // Built once, on the first call, and shared by every later call through the returned
    // reference.
    static const classes::TEnumInfo info{"TgkGridExportType", {"gkgetTxt", "gkgetHTML", "gkgetSYLK", "gkgetXML"}};
    return info;
}

const classes::TEnumInfo& ExportSaveOptionInfo()
{
    // Also built once; this name list backs the Options set property of TgkExportOptions.
    static const classes::TEnumInfo info{
        "TgkExportSaveOption",
        {"esoShowHeader", "esoShowFooter", "esoDynamicColors", "esoShowTitle", "esoDblQuoteFields",
         "esoSaveSelectedOnly", "esoAddControls", "esoBestColFit", "esoShowRecordNo", "esoEmbedURL",
         "esoShowAlternating", "esoTransparentGrid", "esoClipboard"}};
    return info;
}

// Defaults: a text export with "," as delimiter, kDefaultExportSaveOptions, an output width of 0
// and an HTML border width of 1.
GW_IMPLEMENT_CLASS(TgkExportOptions, classes::TPersistent)
{
    using E = TgkExportOptions;
    p.String("FileName", &E::FileName, &E::SetFileName);
    p.Enumeration("ExportType", GridExportTypeInfo(), &E::ExportType, &E::SetExportType, gkgetTxt);
    p.String("Delimiter", &E::Delimiter, &E::SetDelimiter, ",");
    p.Set("Options", ExportSaveOptionInfo(), &E::Options, &E::SetOptions, kDefaultExportSaveOptions);
    p.String("TitleName", &E::TitleName, &E::SetTitleName);
    p.Integer("OutputWidthinTwips", &E::OutputWidthinTwips, &E::SetOutputWidthinTwips, 0);
    p.Integer("HTMLBorderWidth", &E::HTMLBorderWidth, &E::SetHTMLBorderWidth, 1);
}

void TgkExportOptions::Assign(const classes::TPersistent& source)
{
    // As in TgkIniAttributes::Assign, only a source of this class is copied, and grid_ stays as it
    // is.
    const auto* s = dynamic_cast<const TgkExportOptions*>(&source);
    if (s == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    fileName_ = s->fileName_;
    exportType_ = s->exportType_;
    delimiter_ = s->delimiter_;
    options_ = s->options_;
    titleName_ = s->titleName_;
    outputWidthinTwips_ = s->outputWidthinTwips_;
    htmlBorderWidth_ = s->htmlBorderWidth_;
}

classes::TPersistent* TgkExportOptions::GetOwner() const { return grid_; }

}  // namespace grid
