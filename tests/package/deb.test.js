// The Debian package built by CPack: what it installs and what it declares.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const BUILD = resolve(process.env.TARVIN_BUILD ?? 'build-local');
const run = (cmd, args, cwd) => execFileSync(cmd, args, { cwd, encoding: 'utf8' });

test('the package installs the binary, the link handler and the icon', () => {
  run('cpack', ['-G', 'DEB'], BUILD);
  const deb = readdirSync(BUILD).find((f) => /^tarvin_0\.4\.0_.*\.deb$/.test(f));
  assert.ok(deb, 'a .deb named for the version');
  const root = mkdtempSync(join(tmpdir(), 'tarvin-deb-'));
  run('dpkg-deb', ['-x', join(BUILD, deb), root]);

  const binary = join(root, 'usr/bin/tarvin');
  assert.match(run('file', ['-b', binary]), /ELF 64-bit/);
  const desktop = readFileSync(join(root, 'usr/share/applications/ai.tarvin.desktop.desktop'), 'utf8');
  assert.match(desktop, /^MimeType=x-scheme-handler\/tarvin;$/m);
  assert.match(desktop, /^Exec=tarvin %u$/m);
  assert.match(desktop, /^Icon=ai\.tarvin\.desktop$/m);
  const icon = readFileSync(join(root, 'usr/share/icons/hicolor/256x256/apps/ai.tarvin.desktop.png'));
  assert.equal(icon.subarray(1, 4).toString(), 'PNG');

  const depends = run('dpkg-deb', ['-f', join(BUILD, deb), 'Depends']);
  for (const lib of ['libwebkit2gtk-4.1-0', 'libsecret-1-0', 'libxtst6']) assert.match(depends, new RegExp(lib));
});
