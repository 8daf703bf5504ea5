#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# The README's recipe for several hosts over real ssh: an sshd of its own on 127.0.0.1, with a
# throwaway host key and user key, stands for the hosts. The list is made as the README makes
# it (find "$PWD/..."), the command runs in the remote home folder as ssh starts it, and the
# merged result must be byte for byte that of one run, with and without --with-source.
#   parallel_ssh.sh QUORVEX-SCAN
set -euo pipefail
scan=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-ssh-XXXXXX")
sshd_pid=
cleanup() {
  if [ -n "$sshd_pid" ]; then kill "$sshd_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

# A small tree with repeated addresses, and the command reachable for the ssh user.
mkdir -p "$work/Archiv/a" "$work/Archiv/b c"
for ((i = 0; i < 120; i++)); do
  printf 'An: person%d@firma%d.de, Kopie: PERSON%d@firma%d.de\n' $((i % 37)) $((i % 5)) $((i % 11)) $((i % 3)) \
    > "$work/Archiv/$([ $((i % 2)) -eq 0 ] && echo a || echo 'b c')/mail-$i.eml"
done
chmod -R a+rX "$work"

# sshd on a free port of the loopback address, keys made for this run only.
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/user_key"
user=$(id -un)
home=$(getent passwd "$user" | cut -d: -f6)
mkdir -p "$work/auth"
cp "$work/user_key.pub" "$work/auth/authorized_keys"
chmod 0755 "$work/auth"
chmod 0644 "$work/auth/authorized_keys"
mkdir -p /run/sshd
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$work/sshd_config" <<CONFIG
ListenAddress 127.0.0.1:$port
HostKey $work/host_key
AuthorizedKeysFile $work/auth/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
PidFile $work/sshd.pid
CONFIG
/usr/sbin/sshd -D -e -f "$work/sshd_config" 2> "$work/sshd.log" &
sshd_pid=$!
ssh_command="ssh -p $port -i $work/user_key -o BatchMode=yes -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR"
for ((try = 0; try < 100; try++)); do
  if $ssh_command "$user@127.0.0.1" true 2>/dev/null; then break; fi
  kill -0 "$sshd_pid" 2>/dev/null || { cat "$work/sshd.log" >&2; fail "sshd endete"; }
  sleep 0.1
done
[ "$($ssh_command "$user@127.0.0.1" pwd)" = "$home" ] || fail "ssh beginnt nicht im Heimatverzeichnis"

# Two "hosts", both the loopback sshd.
printf '2/%s@127.0.0.1\n1/%s@127.0.0.1\n' "$user" "$user" > "$work/rechner"

# As the README says, from the folder that holds the archive.
cd "$work"
find "$PWD/Archiv" -type f > liste.txt
[ "$(wc -l < liste.txt)" -eq 120 ] || fail "die Liste ist nicht vollständig"

"$scan" --files-from liste.txt > ein-lauf.txt
parallel --pipe -k --block 1k --ssh "$ssh_command" --sshloginfile rechner "$scan" --files-from - \
  < liste.txt | awk '!seen[$0]++' > adressen.txt
[ "$(wc -l < ein-lauf.txt)" -ge 30 ] || fail "ein Lauf fand zu wenig Adressen"
cmp ein-lauf.txt adressen.txt || fail "über ssh verteilt ergibt nicht dasselbe wie ein Lauf"

"$scan" --with-source --files-from liste.txt > ein-lauf.tsv
parallel --pipe -k --block 1k --ssh "$ssh_command" --sshloginfile rechner "$scan" --with-source --files-from - \
  < liste.txt | awk -F '\t' '!seen[$1]++' > fundstellen.tsv
cmp ein-lauf.tsv fundstellen.tsv || fail "mit --with-source verteilt ergibt nicht dasselbe wie ein Lauf"
echo "über ssh: $(wc -l < ein-lauf.txt) Adressen, gleich wie ein Lauf, auch mit Fundstellen"
