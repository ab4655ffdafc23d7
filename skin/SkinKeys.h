#pragma once

#include <QStringView>

// Every skin section, entry and attribute name that the programs read from the three
// skin documents, typed once. The widgets, the windows, the skin generator and the
// tests of the generated skin use these constants. Plain QtCore constants: the skin
// generator uses them without any GUI library.
//
// Sections are named kSection...; an entry's key is named after the entry. Keys that
// several windows share (BUTTON_OK, BUTTON_CLOSE, STR_TITLE, ...) appear once.
namespace skinkey {

// ---- Sections shared by the programs
inline constexpr QStringView kSectionGlobal = u"GLOBAL";  // strings: button font
inline constexpr QStringView kSectionInfo = u"INFO";      // skins: version

// GLOBAL (strings document): the face and height of button captions.
inline constexpr QStringView kFont = u"FONT";
inline constexpr QStringView kFontSize = u"FONT_SIZE";
// INFO (skins document), and FUNC_LIST's version caption.
inline constexpr QStringView kSwVersion = u"SW_VERSION";

// ---- Picture entries of a window's section in the skins document
inline constexpr QStringView kMask = u"MASK";
inline constexpr QStringView kNormal = u"NORMAL";
inline constexpr QStringView kOver = u"OVER";
inline constexpr QStringView kDown = u"DOWN";
inline constexpr QStringView kDisable = u"DISABLE";
// The device panel's background without control looks.
inline constexpr QStringView kNormal2 = u"NORMAL2";

// ---- Attributes of a buttons-document entry
inline constexpr QStringView kAttrFont = u"FONT";
inline constexpr QStringView kAttrSize = u"SIZE";
inline constexpr QStringView kAttrWeight = u"WEIGHT";
inline constexpr QStringView kAttrColor = u"COLOR";
inline constexpr QStringView kAttrItemNum = u"ITEM_NUM";
inline constexpr QStringView kAttrItemHeight = u"ITEM_HEIGHT";
inline constexpr QStringView kAttrOffsetX = u"OFFSETX";
inline constexpr QStringView kAttrFontWidth = u"FONT_WIDTH";

// ---- Keys shared by several windows
inline constexpr QStringView kButtonOk = u"BUTTON_OK";
inline constexpr QStringView kButtonCancel = u"BUTTON_CANCEL";
inline constexpr QStringView kButtonClose = u"BUTTON_CLOSE";
inline constexpr QStringView kStrTitle = u"STR_TITLE";
inline constexpr QStringView kStrWarn = u"STR_WARN";
// The strings section that names controls for screen readers, by their own skin key
// (BUTTON_MIN, LIST_LED_MODE, ...), where a control shows no caption of its own.
inline constexpr QStringView kSectionAccessible = u"ACCESSIBLE";

// ---- The main window (section MAIN; also the installer's first step)
inline constexpr QStringView kSectionMain = u"MAIN";
inline constexpr QStringView kButtonMin = u"BUTTON_MIN";
inline constexpr QStringView kButtonSetting = u"BUTTON_SETTING";
inline constexpr QStringView kButtonStore = u"BUTTON_STORE";
inline constexpr QStringView kPicSetting = u"PIC_SETTING";
inline constexpr QStringView kPicStore = u"PIC_STORE";
inline constexpr QStringView kStrNoDevice = u"STR_NO_DEVICE";
inline constexpr QStringView kCsvLink = u"CSV_LINK";
inline constexpr QStringView kCsvUpdateLink = u"CSV_UPDATE_LINK";
inline constexpr QStringView kStrTkStore = u"STR_TK_STORE";
inline constexpr QStringView kStrUpdate = u"STR_UPDATE";
inline constexpr QStringView kStrRegister = u"STR_REGISTER";
inline constexpr QStringView kStrTarvik = u"STR_TARVIK";
// The settings menu's list and its scroll bar strip.
inline constexpr QStringView kListSubMode = u"LIST_SUB_MODE";
inline constexpr QStringView kScrollBarId = u"SCROLL_BAR_ID";

// ---- The settings menu's captions (strings document)
inline constexpr QStringView kSectionFuncList = u"FUNC_LIST";
inline constexpr QStringView kUpdate = u"UPDATE";
inline constexpr QStringView kRegister = u"REGISTER";
inline constexpr QStringView kVisit = u"VISIT";
inline constexpr QStringView kLanguage = u"LANGUAGE";
inline constexpr QStringView kQuit = u"QUIT";

// ---- The device panel
inline constexpr QStringView kSectionDeviceList = u"DEVICE_LIST_DLG";
inline constexpr QStringView kListLedMode = u"LIST_LED_MODE";
inline constexpr QStringView kPicLinkRect = u"PIC_LINK_RECT";
inline constexpr QStringView kStrLinkRect = u"STR_LINK_RECT";
inline constexpr QStringView kPicBigDevRect = u"PIC_BIG_DEV_RECT";
inline constexpr QStringView kSliderProgress = u"SLIDER_PROGRESS";
inline constexpr QStringView kButtonInstall = u"BUTTON_INSTALL";
inline constexpr QStringView kButtonStart = u"BUTTON_START";
inline constexpr QStringView kButtonUpdate = u"BUTTON_UPDATE";
inline constexpr QStringView kButtonUninstall = u"BUTTON_UNINSTALL";
inline constexpr QStringView kButtonFwUpdate = u"BUTTON_FW_UPDATE";
inline constexpr QStringView kButtonDownloadAgain = u"BUTTON_DOWNLOAD_AGAIN";
inline constexpr QStringView kButtonAbort = u"BUTTON_ABORT";
inline constexpr QStringView kButtonDownloadFail = u"BUTTON_DOWNLOAD_FAIL";
inline constexpr QStringView kButtonDownloadProcess = u"BUTTON_DOWNLOAD_PROCESS";

// ---- Message and busy popups (pictures in the skin folder PopDlg)
inline constexpr QStringView kPopupFolder = u"PopDlg";
inline constexpr QStringView kSectionWarnDlg = u"WarnDlg";
inline constexpr QStringView kSectionWarnDlgOk = u"WarnDlg_OK";
inline constexpr QStringView kSectionLoadKeyboard = u"LOAD_KEYBOARD";
// Text sections of the message popups.
inline constexpr QStringView kSectionDownloadErrorDlg = u"DownloadErrorDlg";
inline constexpr QStringView kSectionInfoDlg = u"InfoDlg";
inline constexpr QStringView kSectionFwUpdates = u"FW_UPDATES";
inline constexpr QStringView kSectionNoFile = u"NO_FILE";
inline constexpr QStringView kStrWarnId = u"STR_WARN_ID";

// ---- The installer (sections MAIN, FOLDER, INSTALL, FINISH; LANGUAGE in strings)
inline constexpr QStringView kSectionFolder = u"FOLDER";
inline constexpr QStringView kSectionInstall = u"INSTALL";
inline constexpr QStringView kSectionFinish = u"FINISH";
inline constexpr QStringView kSectionLanguage = u"LANGUAGE";
inline constexpr QStringView kButtonNext = u"BUTTON_NEXT";
inline constexpr QStringView kButtonQuit = u"BUTTON_QUIT";
inline constexpr QStringView kButtonSel = u"BUTTON_SEL";
inline constexpr QStringView kButtonBack = u"BUTTON_BACK";
inline constexpr QStringView kButtonBrowse = u"BUTTON_BROWSE";
inline constexpr QStringView kButtonPath = u"BUTTON_PATH";
inline constexpr QStringView kButtonDone = u"BUTTON_DONE";
inline constexpr QStringView kButtonProgress = u"BUTTON_PROGRESS";
inline constexpr QStringView kTextWelcome = u"TEXT_WELCOME";
inline constexpr QStringView kTextSel = u"TEXT_SEL";
inline constexpr QStringView kTextDestination = u"TEXT_DESTINATION";
inline constexpr QStringView kTextInstallation = u"TEXT_INSTALLATION";
inline constexpr QStringView kTextReady = u"TEXT_READY";
// Numbered keys: the number (1 ...) is appended.
inline constexpr QStringView kStepPrefix = u"STEP";
inline constexpr QStringView kTextContentPrefix = u"TEXT_CONTENT";

// ---- The tray program (strings document)
inline constexpr QStringView kSectionGlimmet = u"GLIMMET";
inline constexpr QStringView kName = u"NAME";
inline constexpr QStringView kExit = u"EXIT";

}  // namespace skinkey
