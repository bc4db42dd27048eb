#include "runtime/dw/expression.h"

using namespace Qt::StringLiterals;

namespace dw {

class ExpressionNode
{
};

Expression::~Expression() = default;

std::shared_ptr<const Expression> Expression::parse(const QString &, const NameResolver &, QString *error)
{
    if (error)
        *error = u"expressions are not available yet"_s;
    return nullptr;
}

QVariant Expression::evaluate(const RowContext &, bool *ok) const
{
    if (ok)
        *ok = false;
    return {};
}

bool Expression::isTrue(const RowContext &context) const
{
    bool ok = false;
    const QVariant v = evaluate(context, &ok);
    return ok && v.typeId() == QMetaType::Bool && v.toBool();
}

QString quoted(const QString &text)
{
    QString out = text;
    out.replace(u"~"_s, u"~~"_s);
    out.replace(u"\""_s, u"~\""_s);
    return u"\""_s + out + u"\""_s;
}

} // namespace dw
