#pragma once

// The repository the benchmarks load and save: `count` applications named "Application N" with
// all six values filled in, every tenth one a favourite, all under one group of the tree.

#include "repository/PasswordMap.h"

#include <string>

namespace kestrova::bench {

inline PasswordMap makeRepository(const std::string& path, Cipher cipher, const std::string& passphrase, int count)
{
    PasswordMap map(path, cipher);
    map.setPassphrase(passphrase);
    std::string tree;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Application " + std::to_string(i);
        map.addApplication(name, {"user" + std::to_string(i) + "@example.com", "p4ssw0rd-" + std::to_string(i * 7919),
                                  "a short note about this login", "https://site" + std::to_string(i) + ".example.com/login",
                                  i % 3 ? "" : "01/02/2030 10:00:00", ""});
        tree += "\t" + name + "<_IMAGE/>2<_TREE_TYPE/>2\r\n";
        if (i % 10 == 0)
            map.setFavourites({name});
    }
    map.setTreeText("Internet<_IMAGE/>32<_TREE_TYPE/>1\r\n" + tree);
    return map;
}

}  // namespace kestrova::bench
