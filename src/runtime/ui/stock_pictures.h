#pragma once

#include <QIcon>
#include <QString>

// Icons for the stock picture names that toolbars and picture objects use ("Exit!", "New!",
// …), drawn from the current style's standard icons. An unknown name gives an empty icon.
namespace stock_pictures {
QIcon icon(const QString &name);
}
