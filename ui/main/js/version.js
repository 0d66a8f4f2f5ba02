// Comparing version texts of the form major.minor.patch.

const PARTS = 3;

// A part that is missing or not a plain whole number (a pre-release mark joined to it, say)
// counts as 0.
function parts(version) {
  const pieces = String(version ?? '').split('.');
  return Array.from({ length: PARTS }, (_, i) => (/^\d+$/.test(pieces[i] ?? '') ? Number(pieces[i]) : 0));
}

// Only the first three parts count: 0.4.0.1 is not newer than 0.4.0.
export function isNewer(version, than) {
  const a = parts(version);
  const b = parts(than);
  for (let i = 0; i < PARTS; i++) {
    if (a[i] !== b[i]) return a[i] > b[i];
  }
  return false;
}
