#pragma once
// Which names a church file takes for a new account. A file's key is the e-mail domain of
// its church, or "church-<id>" when the server numbered the church; offline sign-in finds the
// file by the part of the name after its "@", so a new name must end in "@" and the key.
#include <QString>

// The key reads as an e-mail domain ("grace.org"), not a number key ("church-12").
bool isEmailDomainKey(const QString& key);

// The trimmed name is one the file takes: an e-mail address at the key when the key is an
// e-mail domain, else characters without "@" or white space, "@" and the key, ignoring case.
bool isLocalUserName(const QString& name, const QString& key);

// The name can only be an account of a church file: its part after the last "@" is a
// church key that is no e-mail domain ("usher@church-1"), which no server account has.
bool isChurchFileOnlyName(const QString& name);
