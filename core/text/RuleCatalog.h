#pragma once

#include "core/FexloCoreExport.h"
#include "core/models/Vocabulary.h"

#include <QString>
#include <QStringList>

// Short labels for mistake category keys, in Turkish or English.
namespace RuleCatalog {

// The Turkish label when explaining in the native language and that language is Turkish;
// the English label otherwise. Unknown keys get a readable label made from the key.
FEXLOCORE_EXPORT QString label(const QString &key, ExplainLanguage explainIn);
// The known keys in code-point order.
FEXLOCORE_EXPORT QStringList allKeys();

} // namespace RuleCatalog
