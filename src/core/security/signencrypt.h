#pragma once

#include <QByteArray>
#include <QString>

// The request signature, its triple-DES text cipher and the RSA PIN block, all
// in the form the bank's server speaks; every function returns "" on failure.
//
// Why these weak primitives stay: the server requires triple-DES in ECB mode
// for the signature and raw RSA-1024 without padding for the PIN block, so the
// client must speak exactly that. The signature key ships with every client,
// so the signature labels the channel rather than authenticating anyone; TLS
// is the real protection of the traffic. Both stay confined to this class.
// Keys come only from the deployment configuration, never from the code, and
// neither keys, passwords nor PIN blocks are ever logged or shown.
class SignEncrypt final
{
public:
    // Key: DeploymentConfig::current().signKey (26 characters, first 24 bytes
    // used). Without a usable key: returns "" and warns once on stderr.
    static QString stringBy3DesEncoding(const QString& text);
    static QString stringBy3DesDecoding(const QString& hex);
    // Explicit key of at least 24 bytes, of which the first 24 are used.
    // Decoding accepts either case and returns "" for bad hex or padding.
    static QString stringBy3DesEncoding(const QString& text, const QByteArray& key24);
    static QString stringBy3DesDecoding(const QString& hex, const QByteArray& key24);
    static bool hasKey();

    // The PIN block of a password of 0 to 29 UTF-8 bytes encrypted to the
    // modulus (256 hex digits, 1024 bits), e = 65537: 256 upper-case hex
    // digits, or "" for an invalid modulus or a longer password. The
    // one-argument form uses DeploymentConfig::current().rsaModulus.
    static QString stringByRsaEncodingWith(const QString& password, const QString& modulusHex);
    static QString stringByRsaEncodingWith(const QString& password);
    static bool hasRsaModulus();
    // Random upper-case hex filler of exactly `length` characters, made of
    // "%04X" draws from the cryptographic generator (for the PIN block).
    static QByteArray pinFillerHex(int length);

    // SysTime:      "&channelType=8&timeStamp=T&signData=S"
    // ReceiveShake: "channelType=8&timeStamp=T&signData=S&deviceID=D"
    // DayStamp:     "&channelType=8&timeStamp=T&signData=S&deviceID=D"
    // S = stringBy3DesEncoding("8#" + T). The caller takes the time stamp once
    // and passes it in, so the field and the signature carry the same text.
    enum class SignTemplate { SysTime, ReceiveShake, DayStamp };
    static QString signedPrefix(SignTemplate t, const QString& timeStamp, const QString& deviceId);
};
