#pragma once

#include <QString>

#include "app/net/DownloadFailure.h"

// The line that tells a person why a download failed and what to do, in the current
// skin's language, with the server's host (and the HTTP status) filled in. Empty when
// FAILURE is no failure.
QString DownloadCauseText(const DownloadFailure& failure);
