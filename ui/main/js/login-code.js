// The sign-in state sent to the browser and the confirmation code the person compares there.

const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

export function newState() {
  return hex(crypto.getRandomValues(new Uint8Array(32)));
}

// Empty when hashing is unavailable (crypto.subtle exists only in secure contexts).
export async function confirmCode(state) {
  try {
    const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(state));
    return hex(new Uint8Array(digest)).slice(0, 6).toUpperCase();
  } catch {
    return '';
  }
}
