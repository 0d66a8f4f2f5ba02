// Every text of the runner: Persian words for the person, English step results for the service.

export const FA_DIGITS = '۰۱۲۳۴۵۶۷۸۹';

export const BAR_THINKING = 'دارم فکر می‌کنم…';
export const BAR_PAUSED = 'مکث کردم چون موس یا کیبورد را تکان دادی.';
export const BAR_STOPPING = 'دارم متوقف می‌کنم…';
export const GRACE_TAIL = '… دستت را از موس و کیبورد بردار';

export const BUSY = 'تاروین همین الان روی کامپیوترت مشغول یک کار دیگر است؛ اول آن را تمام یا متوقف کن.';
export const NO_PERMS = 'بدون اجازه‌های مک نمی‌توانم روی کامپیوترت کار کنم. اجازه‌ها را بده، اپ را یک بار ببند و باز کن و دوباره بفرست.';
export const NO_PERMS_DESKTOP = 'بدون اجازه‌ی میزکار نمی‌توانم روی کامپیوترت کار کنم. دوباره بفرست و در پنجره‌ای که میزکار باز می‌کند، «اجازه‌ی کنترل از راه دور» (Allow remote interaction) را روشن کن و صفحه را به اشتراک بگذار.';
export const NOT_STARTED = 'شروع نکردم.';
export const NO_TASK = 'شروع نشد؛ دوباره بفرست.';
export const APP_ERROR = 'خطای اپ: ';
export const BROKEN_ANSWER = 'جوابی که از سرور تاروین رسید درست نبود؛ کار را ادامه ندادم.';
export const SUMMARY_DONE = 'کار تمام شد.';
export const SUMMARY_STOPPED = 'کار متوقف شد.';
export const ASKING = 'یک سؤال دارم';
export const NO_ANSWER = '(بدون جواب)';

// Final task records without a summary are explained by their reason.
export const WHY = new Map([
  ['max_steps', 'به سقف این کار رسیدم و متوقف شدم.'],
  ['time', 'وقت این کار تمام شد.'],
  ['hotkey', 'با دو بار Esc متوقف شد.'],
  ['user', 'متوقفش کردی.'],
  ['declined', 'متوقفش کردی.'],
  ['stale', 'کار نیمه‌کاره ماند.'],
]);

// The fixed line over words the service wrote (its question, its hand-over message), so that
// they are never taken for the app's own.
export const FROM_SERVICE = 'این متن را سرویس هوش مصنوعی نوشته است:';

export const DLG = {
  blocked: { title: 'این قسمت با خودت', yes: 'ادامه', no: 'توقف' },
  stepFailed: { title: 'یک مشکل پیش آمد', yes: 'دوباره امتحان کن', no: 'توقف' },
  question: { title: 'یک سؤال', yes: 'بفرست', no: 'توقف', note: 'هرگز رمز، کد تأیید یا شماره‌ی کارت را این‌جا ننویس.' },
  handover: {
    title: 'این قسمت با خودت',
    text: 'این قسمت رمز یا اطلاعات پرداخت است و تاروین آن را تایپ نمی‌کند. خودت واردش کن و بعد «ادامه» را بزن.',
    yes: 'انجام دادم، ادامه',
    no: 'توقف',
  },
  confirm: { title: 'تأیید لازم است', yes: 'انجام بده', no: 'نه، انجام نده' },
  consent: {
    title: 'پیش از اولین کار با کامپیوتر',
    yes: 'قبول دارم',
    no: 'نه',
    list: [
      'عکس صفحه‌ات برای پردازش به سرویس هوش مصنوعی خارج از ایران فرستاده می‌شود و جایی ذخیره نمی‌شود.',
      'تاروین هیچ‌وقت رمز، کد تأیید یا اطلاعات کارت را تایپ نمی‌کند؛ آنجا کار را به خودت می‌دهد.',
      'پیش از ارسال، پرداخت یا حذف از تو تأیید می‌گیرد.',
      'تا وقتی کار می‌کند به موس و کیبورد دست نزن. برای توقف «توقف» را بزن یا دو بار Esc.',
    ],
  },
};

// Consent lines for desktops that type, stop or grant control differently (Wayland through the desktop portal).
export const CONSENT_DESKTOP = {
  clipboard: 'روی این میزکار، حرف‌هایی که چیدمان صفحه‌کلیدت ندارد (مثل فارسی روی چیدمان انگلیسی) با کلیپ‌بورد چسبانده می‌شوند و تاروین بعد از آن متن خودت را به کلیپ‌بورد برمی‌گرداند.',
  silentGrant: 'روی این میزکار، خود میزکار پیش از دادن کنترل موس و کیبورد چیزی از تو نمی‌پرسد و فقط یک اعلان نشان می‌دهد؛ همین تأیید تنها پرسش پیش از کار است.',
  noEsc: 'تا وقتی کار می‌کند به موس و کیبورد دست نزن. روی این میزکار توقف با دو بار Esc در دسترس نیست؛ برای توقف «توقف» را بزن یا از گفتگو متوقفش کن.',
};

export const PERMS = {
  title: 'دو اجازه از مک',
  text: 'برای دیدن صفحه و کار با موس و کیبورد، مک این دو اجازه را می‌خواهد. دکمه‌ی هر کدام را بزن و در تنظیمات کلید «Tarvin» را روشن کن.',
  granted: '✓ داده شد',
  missing: 'هنوز داده نشده',
  hintRestart: 'اگر «ضبط صفحه» را روشن کردی، مک تا تاروین دوباره راه نیفتد آن را نمی‌شناسد: «راه‌اندازی دوباره» را بزن.',
  hintOpen: 'در پنجره‌ای که باز می‌شود، کلید «Tarvin» را روشن کن. این صفحه خودش تیک می‌خورد.',
  relaunched: 'تاروین برای اجازه‌های مک دوباره راه افتاد؛ کار را دوباره بفرست.',
};

export const BLOCKED_APP_REASON = (app) =>
  `پنجره‌ی جلو «${app}» است (مدیر رمز یا ترمینال) و تاروین از آن عکس نمی‌گیرد و به آن دست نمی‌زند. کارت را با آن تمام کن یا ببندش، بعد «ادامه» را بزن.`;
// The hand-over when the desktop could not tell in time where an action's input would go.
export const UNCHECKED_REASON = 'تاروین نتوانست به‌موقع ببیند این کار به کدام پنجره یا خانه می‌رسد، پس انجامش نمی‌دهد. اگر لازم است خودت انجامش بده و بعد «ادامه» را بزن.';
// The hand-over when an action reached a control that sends, pays or deletes only after it had
// begun (it cannot be asked about and done again from its start).
export const SENSITIVE_REST_REASON = (name) =>
  `ادامه‌ی این کار به «${name}» می‌رسد و ممکن است چیزی بفرستد، پرداخت کند یا پاک کند؛ تاروین آن را انجام نمی‌دهد. اگر می‌خواهی، خودت انجامش بده و بعد «ادامه» را بزن.`;
export const BLOCKED_PAGE_REASON = 'صفحه‌ی جلو صفحه‌ی بانک یا پرداخت است. تاروین پرداخت انجام نمی‌دهد؛ خودت تمامش کن یا ببندش، بعد «ادامه» را بزن.';

export const CONFIRM = {
  typeLead: 'تاروین می‌خواهد این متن را تایپ کند:',
  typeWhere: 'در: ',
  typeSends: 'در این متن Enter هست و با تایپش فرستاده می‌شود.',
  keyLead: 'تاروین می‌خواهد کلید ',
  keyTail: ' را بزند',
  keyWarn: '. ممکن است پیام یا فرم فرستاده شود.',
  otherLead: 'تاروین می‌خواهد ',
  elementLead: '(نام دکمه روی صفحه: «',
  otherWarn: 'این کار ممکن است چیزی بفرستد، پرداخت کند یا پاک کند.',
};

export const DESCRIBE = {
  click: 'کلیک',
  double_click: 'دوبار کلیک',
  right_click: 'کلیک راست',
  move: 'حرکت موس',
  drag: 'کشیدن',
  scroll: 'اسکرول',
  key: 'کلید ',
  type: 'تایپ «',
  wait: 'صبر می‌کنم صفحه آماده شود…',
  other: '…',
};

export const RESULT = {
  first: 'Nothing has been done yet; this is the first step.',
  afterPause: 'The person touched the mouse or keyboard for a moment. Look at the screen again before acting.',
  blockedDone: 'A password manager, terminal, bank or payment window was in front; the person dealt with it and pressed continue.',
  answered: 'The person answered: ',
  handedOver: 'The person did that part themselves and pressed continue. Look at the screen again.',
  declined: 'The person declined this action. Do not do it; find another way, ask them, or finish.',
  failed: 'The action failed: ',
};
