/*
 * Joins the application data folder, the data folder name and a slash, or gives empty.
 */
#include "common/DataFolderPath.h"

#include "common/ProgramNames.h"
#include "common/platform/KnownFolders.h"

QString DataFolderPath() {
  const QString appData = platform::AppDataFolder();
  return appData.isEmpty() ? QString() : appData + kDataFolderName.toString() + u'/';
}
