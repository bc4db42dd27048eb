/*
 * Turns a typed password into a salted hash and checks one against a stored value, which may be a
 * hash, plain text or empty. Both paths that reach libsodium first go through one shared
 * initialisation.
 */
#include "runtime/io/password.h"

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace password {

namespace {
bool ensureSodium()
{
    // sodium_init() gives 1 when the library is already initialised, so only a negative result is
    // a failure. The static keeps the first result for the life of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString hash(const QString &password)
{
    if (!ensureSodium())
        return {};
    const QByteArray utf8 = password.toUtf8();
    // Each call draws a new salt, so two hashes of one password differ: compare with verify(), not
    // with ==.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    // A plain-text password from before hashing has at most 10 characters.
    return stored.size() > 10
        && (stored.startsWith(u"$argon2id$"_s) || stored.startsWith(u"$argon2i$"_s));
}

bool verify(const QString &password, const QVariant &stored)
{
    const QString value = stored.isNull() ? QString() : stored.toString();
    if (value.isEmpty())
        return password.isEmpty();
    if (!isHash(value))
        return password == value;
    if (!ensureSodium())
        return false;
    const QByteArray utf8 = password.toUtf8();
    const QByteArray hashed = value.toLatin1();
    // Salt and cost are read from the stored hash, so hashes made with other limits still verify.
    return crypto_pwhash_str_verify(hashed.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
        == 0;
}

} // namespace password
