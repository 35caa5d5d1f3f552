// The language chooser: one row per language of the language list, each
// caption in its own language's font. A tap on a row applies that language
// at once ("changelanguage" re-texts every open screen) behind a short cover
// that takes every touch; OK keeps the choice, Cancel goes back to the
// language stored when the chooser was shown.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/layout.h"
#include "engine/ui/list_view.h"
#include "ui/BasePopupMulti.h"

class PopupLanguage : public BasePopupMulti {
public:
    static constexpr int kTitleTag = 10;
    static constexpr int kOkTag = 11;
    static constexpr int kCancelTag = 12;
    static constexpr float kTitleFontSize = 80;
    static constexpr float kRowHeight = 80;
    static constexpr float kCaptionFontSize = 40;
    // How long touches are kept off the list after it is shown and after
    // each applied selection.
    static constexpr float kInputBlockTime = 0.2f;
    // The name of a row's highlight.
    static constexpr const char* kHighlightName = "bg";

    // Null when the chooser cannot be built.
    static eng::RefPtr<PopupLanguage> create();
    PopupLanguage();
    ~PopupLanguage() override;
    const char* getTypeName() const override { return "PopupLanguage"; }

    bool init() override;
    void Show() override;
    // Re-texts the title and both buttons in the current language; the
    // object is ignored.
    virtual void onChangeLanguage(eng::Ref* object);

    // Rebuilds the rows from the language list and highlights the current
    // language's row (the last one with its code).
    void reloadListUI();
    // Only the row at the index shows its highlight.
    void onSelectedItem(int32_t index);
    // The list's events: a tap that ends on a row applies its language.
    void onSelectedPackage(eng::Ref* sender, eng::ui::ListView::EventType type);
    // Raises the cover with its spinner; after the delay (when above 0) it
    // goes down by itself.
    void showLoading(float delay);
    void hideLoading();
    void autoHideLoading() { hideLoading(); }
    void onOkButtonPressed(eng::Ref* sender);
    void onCancelButtonPressed(eng::Ref* sender);

    eng::ui::ListView* getLanguageList() const { return languageList; }
    eng::ui::Layout* getLoadingOverlay() const { return loadingOverlay; }
    int32_t getSelectedIndex() const { return selectedIndex; }
    const std::string& getOpenedLanguageCode() const { return openedLanguageCode; }
    bool getIsLoading() const { return isLoading; }

protected:
    eng::ui::ListView* languageList = nullptr;  // a child of the panel
    eng::ui::Layout* loadingOverlay = nullptr;  // a child of the popup
    int32_t selectedIndex = 0;
    std::string openedLanguageCode;
    bool isLoading = false;

private:
    // The language services load the stored language, and every observer
    // hears "changelanguage".
    static void applyStoredLanguage();
    static void clearLanguageCaches();
};
