// The models offered per kind. One of each kind is not recommended, so clients can be seen to
// filter; the image ratios are more than six, so clients can be seen to cut the list.
const RATIOS = ['1:1', '16:9', '9:16', '4:3', '3:4', '3:2', '2:3'];

export const MODELS = {
  chat: [
    { id: 'tarvin-chat-pro', name: 'تاروین پرو', recommended: true, default: false },
    { id: 'tarvin-chat', name: 'تاروین', recommended: true, default: true },
    { id: 'tarvin-chat-mini', name: 'تاروین سبک', recommended: true, default: false },
    { id: 'tarvin-chat-legacy', name: 'تاروین قدیمی', recommended: false, default: false },
  ],
  image: [
    {
      id: 'tarvin-image', name: 'نقاش', recommended: true, default: true,
      options: { aspect_ratios: RATIOS, durations: [] }, estimated_credits: { per_image: 4 },
    },
    {
      id: 'tarvin-image-hd', name: 'نقاش دقیق', recommended: true, default: false,
      options: { aspect_ratios: ['1:1', '16:9', '9:16'], durations: [] }, estimated_credits: { per_image: 10 },
    },
    {
      id: 'tarvin-image-old', name: 'نقاش قدیمی', recommended: false, default: false,
      options: { aspect_ratios: ['1:1'], durations: [] }, estimated_credits: { per_image: 1 },
    },
  ],
  video: [
    {
      id: 'tarvin-video', name: 'فیلم‌ساز', recommended: true, default: true,
      options: { aspect_ratios: ['16:9', '9:16', '1:1'], durations: [5, 10] }, estimated_credits: { per_second: 3 },
    },
    {
      id: 'tarvin-video-fast', name: 'فیلم‌ساز سریع', recommended: true, default: false,
      options: { aspect_ratios: ['16:9', '9:16'], durations: [5] }, estimated_credits: { per_second: 1.5 },
    },
    {
      id: 'tarvin-video-old', name: 'فیلم‌ساز قدیمی', recommended: false, default: false,
      options: { aspect_ratios: ['16:9'], durations: [5] }, estimated_credits: { per_second: 1 },
    },
  ],
};

export const modelOf = (kind, id) => MODELS[kind]?.find((m) => m.id === id);
