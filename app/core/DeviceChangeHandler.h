#pragma once

#include <QObject>
#include <QString>

#include "app/core/DeviceInfo.h"

// Follows devices coming and going: every reported interface is matched against the
// device list, and listChanged tells the panel to rebuild when a record's connected
// state really changed. The catalog is not read again and no record is made.
class DeviceChangeHandler : public QObject {
  Q_OBJECT

 public:
  explicit DeviceChangeHandler(DeviceList& list, QObject* parent = nullptr) : QObject(parent), m_list(list) {}

 public slots:
  void OnDeviceChanged(const QString& path, bool present);

 signals:
  void listChanged();

 private:
  DeviceList& m_list;
};
