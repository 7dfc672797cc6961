// The application's views live in a static QML plugin; importing it here makes the
// module "Fexlo" available to every test executable of the application's folders.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(FexloPlugin)
