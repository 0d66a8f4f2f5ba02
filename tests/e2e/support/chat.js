// Talking in the main page's chat: sending a message as a person types it, and reading the last reply.

export async function say(driver, text) {
  await driver.run(`const input = document.getElementById('input');
    input.value = arguments[0];
    input.dispatchEvent(new Event('input'));`, text);
  await driver.click('#send');
}

// The text and markup of the last reply shown, or null before any.
export const lastReply = (driver) => driver.run(`const all = document.querySelectorAll('#msgs .msg.assistant .msg-text');
  const el = all[all.length - 1];
  return el ? { text: el.textContent, html: el.innerHTML } : null;`);

export const replying = (driver) => driver.run("return document.getElementById('send').classList.contains('busy')");
