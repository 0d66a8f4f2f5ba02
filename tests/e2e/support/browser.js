// Makes the test browser (browser-handler.js) the desktop's handler of http links in a profile,
// as a person's browser registers itself; answers the file it records its visits in.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const HANDLER = fileURLToPath(new URL('./browser-handler.js', import.meta.url));

export function installTestBrowser(profile) {
  const apps = join(profile.env.XDG_DATA_HOME, 'applications');
  mkdirSync(apps, { recursive: true });
  writeFileSync(join(apps, 'tarvin-test-browser.desktop'), [
    '[Desktop Entry]', 'Type=Application', 'Name=Test Browser', 'NoDisplay=true',
    `Exec="${process.execPath}" "${HANDLER}" %u`, 'MimeType=x-scheme-handler/http;x-scheme-handler/https;', '',
  ].join('\n'));
  writeFileSync(join(profile.env.XDG_CONFIG_HOME, 'mimeapps.list'), [
    '[Default Applications]', 'x-scheme-handler/http=tarvin-test-browser.desktop',
    'x-scheme-handler/https=tarvin-test-browser.desktop', '',
  ].join('\n'));
  const record = join(profile.dir, 'browser.jsonl');
  profile.env.TARVIN_BROWSER_RECORD = record;
  return record;
}
