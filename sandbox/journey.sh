#!/usr/bin/env bash
# Walks the whole shake-to-transfer journey against a running tumopay-sandbox,
# the way two phones would: a payee registers a receiving account at another
# bank and shakes; the demo payer 张三 logs in with a picture code on his bound
# device, finds the payee, picks him; the payee accepts; the payer enters his
# withdrawal password; both see the transfer booked.
#
#   sandbox/journey.sh STATE_DIR [BUILD_DIR]
#
# Needs curl and tumopay-cli (for the request signature and the PIN blocks).
set -euo pipefail
state="${1:?usage: journey.sh STATE_DIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build}"
cli="$build/tools/cli/tumopay-cli"
config="$state/client.json"
[[ -x "$cli" ]] || { echo "journey: no $cli (build tumopay-cli first)" >&2; exit 1; }
[[ -f "$state/server.json" ]] || { echo "journey: no sandbox bank is running on $state" >&2; exit 1; }
base="$(sed -n 's/.*"baseUrl": *"\([^"]*\)".*/\1/p' "$state/server.json")"
ca="$(sed -n 's/.*"caCertificates": *"\([^"]*\)".*/\1/p' "$state/server.json")"
tls=()
[[ -n "$ca" ]] && tls=(--cacert "$ca")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
payer_device="iphoneid8fa658da558550adf9da63ea910167e829d07506"   # 张三's bound demo device
payee_device="iphoneid$(head -c 20 /dev/urandom | sha1sum | cut -c1-40)"

# post JAR INTERFACE BODY: the answer on one line.
post() { curl -sS "${tls[@]}" -b "$work/$1" -c "$work/$1" --data-binary "$3" "$base/bank/$2"; }
# field NAME < XML: the first text of <NAME>.
field() { grep -o "<$1>[^<]*</$1>" | head -n1 | sed "s:<$1>\(.*\)</$1>:\1:"; }
signed() { "$cli" sign --config "$config" --prefix day --device-id "$payee_device" "$(date +%Y%m%d)"; }
body() { "$cli" body "$@"; }
step() { printf '%-44s %s\n' "$1" "$2"; }
expect() {   # expect WHAT XML: errCode must be 000
  local code; code="$(field errCode <<<"$2")"
  if [[ "$code" != 000 ]]; then
    echo "journey: $1 answered $code $(field errMsg <<<"$2")" >&2
    exit 1
  fi
}

# The payee, without login, registers an account at another bank and shakes.
a="$(post payee addOrModifyOrDeleteReceiveAccount "$(signed)&$(body bankCode=DYB bankName=东岳银行 accountName=王小明 accountNum=6217008888000001 flag=0)")"
expect "registering the receiving account" "$a"
seq="$(field accountSeqID <<<"$a")"
step "payee registered a receiving account" "$seq"
a="$(post payee sendReceiveRequest "$(signed)&$(body accountSeqID="$seq" longitude=114.050000 latitude=22.540000)")"
expect "the payee's shake" "$a"
step "payee shook" "$(field reqSeqID <<<"$a")"

# The payer logs in with the picture code of his session.
curl -sS "${tls[@]}" -b "$work/payer" -c "$work/payer" -o "$work/vcode.png" "$base/bank/getVcode"
session="$(awk '$6 == "TPSESSION" { print $7 }' "$work/payer")"
vcode="$(curl -sS "${tls[@]}" "$base/sandbox/vcode?session=$session" | sed -n 's/.*"vcode":"\([^"]*\)".*/\1/p')"
step "payer read the picture code" "$vcode"
a="$(post payer newLogin2 "$(body channelType=8 userId=zhangsan rsaPin="$("$cli" rsa-pin --config "$config" abc12345)" vCode="$vcode" version=1.23 deviceID="$payer_device")")"
expect "the login" "$a"
step "payer logged in (isBind, isBank)" "$(field isBind <<<"$a"), $(field isBank <<<"$a")"
a="$(post payer queryUserInfo channelType=8)"
expect "the customer's data" "$a"
step "payer is" "$(field username <<<"$a")"
a="$(post payer qryAccBalance "$(body channelType=8 accNum=6222020000000001 currType=RMB)")"
expect "the balance" "$a"
step "balance before" "$(field balance <<<"$a")"

# They shake together; the payer picks the payee.
a="$(post payer qryRcvAccountListForPayment "$(body channelType=8 deviceID="$payer_device" longitude=114.050100 latitude=22.540100 tranAmt=88.80)")"
expect "the payee search" "$a"
req="$(grep -o '<Element>.\{0,400\}王小明' <<<"$a" | field reqSeqID)"
[[ -n "$req" ]] || { echo "journey: the payee was not found" >&2; exit 1; }
step "payer found the payee" "$req"
a="$(post payer getDuplicatedOrderAjax "$(body channelType=8 deviceID="$payer_device" reqSeqID="$req" fromAccountNumber=6222020000000001 transferAmount=88.80 currencyType=RMB)")"
expect "the duplicate check" "$a"
a="$(post payer allBankTransfer "$(body channelType=8 deviceID="$payer_device" reqSeqID="$req" duplicateOrderConfirm=true fromAccountNumber=6222020000000001 tranAmt=88.80 accountName=王小明 accountNo=6217008888000001)")"
expect "choosing the payee" "$a"
step "payer chose the payee for" "$(field tranAmt <<<"$a")"

# The payee sees the request and accepts it.
a="$(post payee qryReceiveStateResult "$(signed)")"
expect "the payee's poll" "$a"
order="$(field orderId <<<"$a")"
step "payee sees order (state)" "$order ($(field paymentState <<<"$a"))"
a="$(post payee enterReceiveStateResult "$(signed)&$(body status=2 orderID="$order")")"
expect "the payee's answer" "$a"
a="$(post payer qryReceiveConfrimResult "$(body channelType=8 deviceID="$payer_device")")"
expect "the payer's poll" "$a"
step "payer sees authorizationStatus" "$(field authorizationStatus <<<"$a")"

# The withdrawal password books it.
a="$(post payer allBankTransferConfirm "$(body channelType=8 deviceID="$payer_device" password="$("$cli" rsa-pin --config "$config" 123456)")")"
expect "the booking" "$a"
a="$(post payee qryReceiveStateResult "$(signed)")"
step "payee sees paymentState" "$(grep -o "<orderId>$order</orderId><tranAmt>[^<]*</tranAmt><paymentState>[0-9]" <<<"$a" | tail -c 2)"
a="$(post payer qryAccBalance "$(body channelType=8 accNum=6222020000000001 currType=RMB)")"
step "balance after" "$(field balance <<<"$a")"
a="$(post payer qryPaymentHistory "$(body channelType=8 pageIndex=1 deviceID="$payer_device")")"
expect "the records" "$a"
step "payer's records: transfers (latest state)" "$(field count <<<"$a") ($(field tranState <<<"$a"))"
echo "journey: done"
