#pragma once

// The control ids of the download and proxy dialogs, in one place. Each control carries its
// id as its object name, so that tests and the skin find it by the number.
namespace dlg_ids {

// "Simple Download"
namespace download {
inline constexpr int kDialog = 136;
inline constexpr int kDownload = 1;  // "Download"/"Stop"
inline constexpr int kUrl = 1200;
inline constexpr int kStartOffset = 1201;
inline constexpr int kUserAgent = 1202;
inline constexpr int kHeaderLines = 1203;
inline constexpr int kStatus = 1300;
inline constexpr int kTotal = 1301;
inline constexpr int kDownloaded = 1302;
inline constexpr int kSpeed = 1304;
inline constexpr int kElapsed = 1305;
inline constexpr int kMd5 = 1306;
inline constexpr int kSave = 1500;
inline constexpr int kProxy = 1501;
inline constexpr int kProgress = 1600;
inline constexpr int kRequestHeaders = 1800;
inline constexpr int kResponseHeaders = 1801;
}  // namespace download

// "Set Proxy"
namespace proxy {
inline constexpr int kDialog = 137;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kHost = 1200;
inline constexpr int kPort = 1201;
inline constexpr int kUserName = 1202;
inline constexpr int kPassword = 1203;
}  // namespace proxy

}  // namespace dlg_ids
