/** The support line: the sidebar and the settings page open a chat with it. */
export const CONTACT_CONSTANT = {
  CONTACT_WHATSAPP_NUMBER: "6281120001234",
  CONTACT_CHAT_TEMPLATE: "HALO NORAVEL! \nPerkenalkan saya, \nNama : \nNama Sekolah : \nKendala yang ditemui : \n",
} as const;

export function supportChatUrl(): string {
  const { CONTACT_WHATSAPP_NUMBER, CONTACT_CHAT_TEMPLATE } = CONTACT_CONSTANT;
  return `https://wa.me/${CONTACT_WHATSAPP_NUMBER}?text=${encodeURIComponent(CONTACT_CHAT_TEMPLATE)}`;
}
