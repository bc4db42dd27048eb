#pragma once

#include <QString>
#include <QVariant>

// The stored form of login passwords: a salted Argon2id hash in libsodium's self-describing
// text form ("$argon2id$v=19$m=…,t=…,p=…$salt$hash"). Any other stored value is a plain-text
// password from before hashing and is compared exactly; NULL and empty mean the empty
// password. Callers trim the typed password (blanks only) before both calls.
namespace password {

// An empty result means the hash could not be made (out of memory).
QString hash(const QString &password);
bool isHash(const QString &stored);
bool verify(const QString &password, const QVariant &stored);

} // namespace password
