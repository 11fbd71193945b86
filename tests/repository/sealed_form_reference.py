#!/usr/bin/python3
"""An independent reference of the sealed repository form, written from its layout alone on
PyNaCl's bindings of libsodium (Debian's python3-nacl):

  magic 89 4B 56 58 0D 0A 1A 0A | version 1 | key derivation 2 (Argon2id v1.3)
  | passes (uint32 LE) | memory in bytes (uint64 LE) | salt (16) | nonce (24)
  | XChaCha20-Poly1305 (IETF) ciphertext and tag, the 62 header bytes as associated data

  seal PASSHEX SALTHEX NONCEHEX PASSES MEMORY   plaintext on stdin -> file on stdout
  open PASSHEX                                  file on stdin -> plaintext on stdout
  header                                        file on stdin -> "version algorithm passes memory"

Exit status 1 when a file does not open.
"""
import struct
import sys

from nacl import bindings as sodium
from nacl.exceptions import CryptoError

MAGIC = b"\x89KVX\r\n\x1a\n"
HEADER = struct.Struct("<8sBBIQ16s24s")


def derive(passphrase, salt, passes, memory):
    return sodium.crypto_pwhash_alg(32, passphrase, salt, passes, memory, sodium.crypto_pwhash_ALG_ARGON2ID13)


def seal(passphrase, salt, nonce, passes, memory, plaintext):
    header = HEADER.pack(MAGIC, 1, 2, passes, memory, salt, nonce)
    key = derive(passphrase, salt, passes, memory)
    return header + sodium.crypto_aead_xchacha20poly1305_ietf_encrypt(plaintext, header, nonce, key)


def open_file(passphrase, data):
    header = data[:HEADER.size]
    magic, version, algorithm, passes, memory, salt, nonce = HEADER.unpack(header)
    if magic != MAGIC or version != 1 or algorithm != 2:
        raise CryptoError("not a sealed file")
    key = derive(passphrase, salt, passes, memory)
    return sodium.crypto_aead_xchacha20poly1305_ietf_decrypt(data[HEADER.size:], header, nonce, key)


def main(arguments):
    data = sys.stdin.buffer.read()
    command = arguments[0]
    if command == "seal":
        passphrase, salt, nonce = (bytes.fromhex(value) for value in arguments[1:4])
        output = seal(passphrase, salt, nonce, int(arguments[4]), int(arguments[5]), data)
    elif command == "open":
        try:
            output = open_file(bytes.fromhex(arguments[1]), data)
        except CryptoError:
            return 1
    elif command == "header":
        _, version, algorithm, passes, memory, _, _ = HEADER.unpack(data[:HEADER.size])
        output = f"{version} {algorithm} {passes} {memory}".encode()
    else:
        return 2
    sys.stdout.buffer.write(output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
